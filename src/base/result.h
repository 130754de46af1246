#pragma once
// The one answer of every call that can fail on I/O: a value, or what went
// wrong. The class is [[nodiscard]], so no caller drops a failure without
// saying so; where a caller goes on regardless it casts the result to void
// and says why.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarn {

// What went wrong: an error number (a DOS error from the file services,
// errno from the calls below them) and, where someone reads it, why in words.
struct IoError {
  int code = 0;
  std::string reason;
};

// `return Failure(kDosFileNotFound);` from a function of any Result type.
inline IoError Failure(int code, std::string reason = {}) { return IoError{code, std::move(reason)}; }

template <class T = void>
class [[nodiscard]] Result {
 public:
  template <class U = T>
    requires std::is_convertible_v<U&&, T> && (!std::is_same_v<std::remove_cvref_t<U>, IoError>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, Result>)
  Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(IoError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; asking a failure for it throws std::bad_variant_access.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only for a failure (throws std::bad_variant_access for a success).
  const IoError& error() const { return std::get<1>(v_); }
  // The error number, 0 for a success.
  int code() const { return ok() ? 0 : error().code; }

 private:
  std::variant<T, IoError> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;  // done
  Result(IoError error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  // Only for a failure (throws std::bad_optional_access for a success).
  const IoError& error() const { return error_.value(); }
  // The error number, 0 for a success.
  int code() const { return ok() ? 0 : error().code; }

 private:
  std::optional<IoError> error_;
};

// A call that has nothing to give back but whether it worked.
using Status = Result<void>;

}  // namespace tarn
