#pragma once
// Undoes a step when the scope ends, unless Dismiss says the whole was done:
// several guards in a row undo exactly the steps taken, in reverse order,
// when a later one fails or throws.
#include <utility>

namespace tarn {

template <class Undo>
class ScopeGuard {
 public:
  [[nodiscard]] explicit ScopeGuard(Undo undo) : undo_(std::move(undo)) {}
  ~ScopeGuard() {
    if (armed_) undo_();
  }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

  void Dismiss() noexcept { armed_ = false; }

 private:
  Undo undo_;
  bool armed_ = true;
};

}  // namespace tarn
