#pragma once
// Terminal input bytes -> PC keys {ascii, scan} and mouse reports. Pure: the
// caller reads the terminal and passes the host time with each read, so the
// Escape delay is tested with a fake clock.
//
// The rules that keep a field safe:
//  - a lone Escape is only decided when `escDelay` passes with no byte after
//    it; a sequence that began (ESC [, ESC O, ...) never turns into Escape,
//    however slowly its rest arrives;
//  - an unknown, malformed or abandoned sequence is dropped whole: none of its
//    bytes is ever typed;
//  - UTF-8 characters become their CP437 byte, or nothing when the code page
//    lacks them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/keys.h"
#include "host/mouse_driver.h"

namespace tarn {

struct TermEvent {
  enum class Kind { Key, Mouse };
  Kind kind = Kind::Key;
  PcKey key;
  MouseReport mouse;
  bool operator==(const TermEvent&) const = default;
};

struct DecoderOptions {
  double escDelay = 0.1;      // seconds a lone Escape waits for the rest of a sequence
  double staleDelay = 1.0;    // seconds after which an unfinished sequence is dropped
  bool utf8 = true;           // input bytes above 127 are UTF-8 (else CP437 bytes, or by highBytes)
  // A terminal of another single-byte set: the CP437 byte each of its bytes
  // 128-255 stands for, 0 where CP437 has none (dropped).
  bool byTable = false;
  std::array<uint8_t, 128> highBytes{};
  bool linuxConsole = false;  // ESC O P..S are the keypad's top row, not F1-F4
  // PuTTY: the same keypad top row in application keypad mode (its F1-F4
  // send ESC [ 11 ~ ... 14 ~). Set by TERM=putty*, or learned from PuTTY's
  // answer to the secondary device attributes query (ESC [ > 0 ; 136 ; 0 c).
  bool putty = false;
};

// The host keeps the terminal in normal cursor-key mode (DECCKM reset), so
// plain arrows come as ESC [ A..D and PuTTY's ESC O C / ESC O D are its
// Ctrl+Right / Ctrl+Left. ESC O A / ESC O B stay Up and Down: nothing here
// uses Ctrl+Up/Down, and a terminal sending them for its plain arrows keeps
// working. The host also asks for the secondary device attributes, whose
// answer the decoder reads (and drops).

class KeyDecoder {
 public:
  explicit KeyDecoder(DecoderOptions opt = {});

  // Bytes read from the terminal at host time `now` (seconds).
  void Feed(std::string_view bytes, double now, std::vector<TermEvent>& out);
  // Nothing more arrived until `now`: settles a lone Escape, drops a stale
  // unfinished sequence. Call after reading everything the terminal had.
  void Expire(double now, std::vector<TermEvent>& out);
  // When Expire next has something to decide; nullopt when nothing is pending.
  std::optional<double> Deadline() const;
  bool Pending() const { return state_ != State::Ground; }

  const DecoderOptions& Options() const { return opt_; }

 private:
  enum class State { Ground, Esc, Csi, CsiSkip, LinuxFn, Ss3, X10, Str, StrEsc, Utf8 };

  void Byte(uint8_t b, std::vector<TermEvent>& out);
  bool BreaksKeySequence(uint8_t b, std::vector<TermEvent>& out);
  void Ground(uint8_t b, std::vector<TermEvent>& out);
  void EscByte(uint8_t b, std::vector<TermEvent>& out);
  void CsiByte(uint8_t b, std::vector<TermEvent>& out);
  void LinuxFnByte(uint8_t b, std::vector<TermEvent>& out);
  void Ss3Byte(uint8_t b, std::vector<TermEvent>& out);
  void X10Byte(uint8_t b, std::vector<TermEvent>& out);
  void StrByte(uint8_t b, std::vector<TermEvent>& out);
  void StrEscByte(uint8_t b, std::vector<TermEvent>& out);
  void Utf8Byte(uint8_t b, std::vector<TermEvent>& out);
  void DispatchCsi(uint8_t final, std::vector<TermEvent>& out);
  void DispatchSs3(uint8_t final, std::vector<TermEvent>& out);
  void EmitKey(PcKey k, std::vector<TermEvent>& out);
  void Reset();

  DecoderOptions opt_;
  State state_ = State::Ground;
  std::string seq_;      // parameter bytes of the sequence being read
  int metaEscs_ = 0;     // ESCs before the one that opened the sequence (Alt prefix)
  uint32_t utf8Code_ = 0;
  int utf8Left_ = 0, utf8Len_ = 0;
  double last_ = 0;      // time of the last byte
};

}  // namespace tarn
