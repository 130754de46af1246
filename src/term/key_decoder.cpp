#include "term/key_decoder.h"

#include <algorithm>
#include <cstdlib>

#include "console/cp437.h"
#include "host/keys.h"

namespace tarn {
namespace {

// --- the one table of named keys -----------------------------------------
// PC scan codes of each key plain and with Shift, Ctrl, Alt (ascii is 0).
enum Named : int {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kNone = -1,
};

struct NamedScans {
  uint8_t plain, shift, ctrl, alt;
};

constexpr NamedScans kNamed[] = {
    {72, 72, 141, 152},  // Up
    {80, 80, 145, 160},  // Down
    {77, 77, 116, 157},  // Right
    {75, 75, 115, 155},  // Left
    {71, 71, 119, 151},  // Home
    {79, 79, 117, 159},  // End
    {73, 73, 132, 153},  // Page Up
    {81, 81, 118, 161},  // Page Down
    {82, 82, 146, 162},  // Insert
    {83, 83, 147, 163},  // Delete
    {59, 84, 94, 104},   {60, 85, 95, 105},  {61, 86, 96, 106},  {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},  {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
PcKey NamedKey(int named, int modParam) {
  const NamedScans& s = kNamed[named];
  int bits = modParam > 1 ? modParam - 1 : 0;
  uint8_t scan = (bits & 4) ? s.ctrl : (bits & (2 | 8)) ? s.alt : (bits & 1) ? s.shift : s.plain;
  return PcKey{0, scan};
}

// Final byte of CSI (ESC [ ... X) and SS3 (ESC O X) cursor and function keys.
int LetterKey(uint8_t f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNone;
  }
}

// VT220 / xterm / rxvt / Linux / tmux: ESC [ n ~ (and rxvt's ESC [ n ^ $ @).
int TildeKey(int n) {
  switch (n) {
    case 1: case 7: return kHome;  // 1: VT220 Find, Linux, tmux; 7: rxvt
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;   // 4: VT220 Select, Linux, tmux; 8: rxvt
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: return kNone;
  }
}

// Application keypad (ESC O x). In this mode the keypad's plus and minus are
// told apart from the main keys, and get the keypad's scan codes. Digits and
// the point keep the main row's codes so typing a number never moves a field.
std::optional<PcKey> KeypadKey(uint8_t f) {
  if (f >= 'p' && f <= 'y') {
    char d = static_cast<char>('0' + (f - 'p'));
    return PcKey{static_cast<uint8_t>(d), static_cast<uint8_t>(ScanCodeFor(d))};
  }
  switch (f) {
    case 'k': return PcKey{'+', kScanPadPlus};
    case 'l': return PcKey{'+', kScanPadPlus};  // Linux sends its keypad plus here
    case 'm': return PcKey{'-', kScanPadMinus};
    case 'j': return PcKey{'*', 55};
    case 'o': return PcKey{'/', 53};
    case 'n': return PcKey{'.', 52};
    case 'M': return PcKey{13, kScanEnter};
    case 'X': return PcKey{'=', kScanEquals};
    default: return std::nullopt;
  }
}

// Alt+key after a quick ESC, as the PC reports it: ascii 0 and a scan code.
std::optional<PcKey> AltKey(uint8_t b) {
  if (b >= '1' && b <= '9') return PcKey{0, static_cast<uint8_t>(120 + (b - '1'))};
  if (b == '0') return PcKey{0, 129};
  if (b == '-') return PcKey{0, 130};
  if (b == '=') return PcKey{0, 131};
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'))
    return PcKey{0, static_cast<uint8_t>(ScanCodeFor(static_cast<char>(b)))};
  if (b == 13) return PcKey{0, kScanEnter};
  if (b == 127 || b == 8) return PcKey{0, kScanBackspace};
  return std::nullopt;
}

constexpr size_t kMaxSeq = 32;

// Numeric parameters of a CSI sequence ("1;5" -> {1, 5}); sub-parameters
// after ':' are ignored.
std::vector<int> Params(std::string_view s) {
  std::vector<int> out;
  int cur = -1;
  bool skip = false;
  for (char c : s) {
    if (c == ';') {
      out.push_back(cur);
      cur = -1;
      skip = false;
    } else if (c == ':') {
      skip = true;
    } else if (c >= '0' && c <= '9' && !skip) {
      cur = std::min((cur < 0 ? 0 : cur) * 10 + (c - '0'), 100000);
    }
  }
  out.push_back(cur);
  return out;
}

int Param(const std::vector<int>& p, size_t i, int dflt) {
  return i < p.size() && p[i] >= 0 ? p[i] : dflt;
}

}  // namespace

KeyDecoder::KeyDecoder(DecoderOptions opt) : opt_(opt) {}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  seq_.clear();
  metaEscs_ = 0;
  utf8Left_ = 0;
}

void KeyDecoder::EmitKey(PcKey k, std::vector<TermEvent>& out) {
  TermEvent e;
  e.kind = TermEvent::Kind::Key;
  e.key = k;
  out.push_back(e);
}

void KeyDecoder::Feed(std::string_view bytes, double now, std::vector<TermEvent>& out) {
  for (char c : bytes) Byte(static_cast<uint8_t>(c), out);
  if (!bytes.empty()) last_ = now;
}

std::optional<double> KeyDecoder::Deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return last_ + (state_ == State::Esc ? opt_.escDelay : std::max(opt_.staleDelay, opt_.escDelay));
}

void KeyDecoder::Expire(double now, std::vector<TermEvent>& out) {
  auto due = Deadline();
  if (!due || now < *due) return;
  if (state_ == State::Esc) {
    // ESC alone (or ESC ESC: Escape pressed twice): the user's own Escape.
    for (int i = 0; i <= metaEscs_; ++i) EmitKey(PcKey{27, kScanEsc}, out);
  }
  // Any other unfinished sequence came from the terminal, not the user's
  // Escape: it is dropped.
  Reset();
}

void KeyDecoder::Byte(uint8_t b, std::vector<TermEvent>& out) {
  if (BreaksKeySequence(b, out)) return;
  switch (state_) {
    case State::Ground: Ground(b, out); return;
    case State::Esc: EscByte(b, out); return;
    case State::Csi: CsiByte(b, out); return;
    case State::CsiSkip:  // a flood of parameters: dropped up to its final byte
      if (b >= 0x40) Reset();
      return;
    case State::LinuxFn: LinuxFnByte(b, out); return;
    case State::Ss3: Ss3Byte(b, out); return;
    case State::X10: X10Byte(b, out); return;
    case State::Str: StrByte(b, out); return;
    case State::StrEsc: StrEscByte(b, out); return;
    case State::Utf8: Utf8Byte(b, out); return;
  }
}

// Inside a key sequence: ESC breaks it off and starts a new one, and a
// control or non-ASCII byte, which no sequence holds, ends the garbage and
// is a key of its own.
bool KeyDecoder::BreaksKeySequence(uint8_t b, std::vector<TermEvent>& out) {
  const bool inSequence =
      state_ == State::Csi || state_ == State::CsiSkip || state_ == State::LinuxFn || state_ == State::Ss3;
  if (!inSequence) return false;
  if (b == 0x1B) {
    Reset();
    state_ = State::Esc;
    return true;
  }
  if (b < 0x20 || b >= 0x7F) {
    Reset();
    Ground(b, out);
    return true;
  }
  return false;
}

// ESC [ [ : the Linux console's F1-F5 by their letter A..E.
void KeyDecoder::LinuxFnByte(uint8_t b, std::vector<TermEvent>& out) {
  if (b >= 'A' && b <= 'E') EmitKey(NamedKey(kF1 + (b - 'A'), 1), out);
  Reset();  // anything else is unknown: dropped with its sequence
}

// ESC O : a final byte, after old xterm's modifier parameters (ESC O 5 C).
void KeyDecoder::Ss3Byte(uint8_t b, std::vector<TermEvent>& out) {
  if ((b >= '0' && b <= '9') || b == ';') {
    if (seq_.size() >= kMaxSeq) {
      Reset();
      state_ = State::CsiSkip;
      return;
    }
    seq_ += static_cast<char>(b);
    return;
  }
  DispatchSs3(b, out);
  Reset();
}

// OSC, DCS, APC: terminal replies, never keys, up to BEL or ESC \.
void KeyDecoder::StrByte(uint8_t b, std::vector<TermEvent>& out) {
  if (b == 0x07) {
    Reset();
  } else if (b == 0x1B) {
    state_ = State::StrEsc;
  } else if (b < 0x20) {  // replies hold text only: this is a key again
    Reset();
    Ground(b, out);
  }
}

void KeyDecoder::StrEscByte(uint8_t b, std::vector<TermEvent>& out) {
  Reset();
  if (b == '\\') return;  // the string's end
  // ESC breaks the string off and starts something new.
  state_ = State::Esc;
  EscByte(b, out);
}

// Inside ESC [ : parameters until the final byte, or a way into the Linux
// console's function keys or an X10 mouse report.
void KeyDecoder::CsiByte(uint8_t b, std::vector<TermEvent>& out) {
  if (seq_.empty() && b == '[') {  // Linux console F1-F5: ESC [ [ A..E
    state_ = State::LinuxFn;
    return;
  }
  if (seq_.empty() && b == 'M') {  // X10 mouse: three raw bytes follow
    state_ = State::X10;
    return;
  }
  if (b >= 0x40 || (b == '$' && (seq_.empty() || (seq_[0] >= '0' && seq_[0] <= '9')))) {
    // rxvt ends shifted keys with '$'; elsewhere '$' is an intermediate byte.
    DispatchCsi(b, out);
    Reset();
    return;
  }
  if (seq_.size() >= kMaxSeq) {  // a flood of parameters: skip to its end
    state_ = State::CsiSkip;
    return;
  }
  seq_ += static_cast<char>(b);
}

// X10 mouse report: ESC [ M and three raw bytes (button, column, row, each
// plus 32), any byte value allowed.
void KeyDecoder::X10Byte(uint8_t b, std::vector<TermEvent>& out) {
  seq_ += static_cast<char>(b);
  if (seq_.size() < 3) return;
  int cb = static_cast<uint8_t>(seq_[0]) - 32;
  MouseReport m;
  m.col = static_cast<uint8_t>(seq_[1]) - 32;
  m.row = static_cast<uint8_t>(seq_[2]) - 32;
  m.button = cb & 3;
  m.motion = (cb & 32) != 0;
  m.wheel = (cb & 64) != 0;
  m.release = m.button == 3 && !m.motion && !m.wheel;
  if (m.row > 0 && m.col > 0) {
    TermEvent e;
    e.kind = TermEvent::Kind::Mouse;
    e.mouse = m;
    out.push_back(e);
  }
  Reset();
}

void KeyDecoder::Utf8Byte(uint8_t b, std::vector<TermEvent>& out) {
  if ((b & 0xC0) != 0x80) {  // broken character: dropped
    Reset();
    Ground(b, out);
    return;
  }
  utf8Code_ = (utf8Code_ << 6) | (b & 0x3F);
  if (--utf8Left_ > 0) return;
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  uint32_t u = utf8Code_;
  bool valid = u >= kMin[utf8Len_] && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
  int cp = valid && u >= 0xA0 ? UnicodeToCp437(static_cast<char32_t>(u)) : -1;
  Reset();
  if (cp >= 128) EmitKey(PcKey{static_cast<uint8_t>(cp), 0}, out);
}

void KeyDecoder::Ground(uint8_t b, std::vector<TermEvent>& out) {
  if (b == 0x1B) {
    state_ = State::Esc;
    metaEscs_ = 0;
    return;
  }
  if (b >= 0x80) {
    if (!opt_.utf8) {
      if (!opt_.byTable) EmitKey(PcKey{b, 0}, out);  // a CP437 terminal sends the byte itself
      else if (uint8_t cp = opt_.highBytes[b - 128]) EmitKey(PcKey{cp, 0}, out);
      return;
    }
    if (b >= 0xC2 && b <= 0xDF) { utf8Left_ = 1; utf8Code_ = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { utf8Left_ = 2; utf8Code_ = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { utf8Left_ = 3; utf8Code_ = b & 0x07; }
    else return;  // a stray continuation or invalid lead byte
    utf8Len_ = utf8Left_ + 1;
    state_ = State::Utf8;
    return;
  }
  if (auto k = KeyForTypedByte(b)) EmitKey(*k, out);
}

void KeyDecoder::EscByte(uint8_t b, std::vector<TermEvent>& out) {
  switch (b) {
    case '[':
      state_ = State::Csi;
      seq_.clear();
      return;
    case 'O':
      state_ = State::Ss3;
      seq_.clear();
      return;
    case 'P': case ']': case '_':
      state_ = State::Str;
      return;
    case 0x1B:
      // ESC ESC: an Alt prefix before a sequence (rxvt's Alt+arrows), or
      // Escape pressed twice. Held until the rest decides which.
      if (metaEscs_ < 2) ++metaEscs_;
      else EmitKey(PcKey{27, kScanEsc}, out);
      return;
    default:
      break;
  }
  int escs = metaEscs_;
  Reset();
  if (auto k = AltKey(b)) {
    for (int i = 0; i < escs; ++i) EmitKey(PcKey{27, kScanEsc}, out);
    EmitKey(*k, out);
    return;
  }
  if (b >= 0x20 && b < 0x7F) {  // Alt with a key the PC has no code for
    for (int i = 0; i < escs; ++i) EmitKey(PcKey{27, kScanEsc}, out);
    return;
  }
  // A control or non-ASCII byte cannot follow ESC in a sequence: the ESC was
  // the user's own Escape, and the byte is the next key.
  for (int i = 0; i <= escs; ++i) EmitKey(PcKey{27, kScanEsc}, out);
  Ground(b, out);
}

void KeyDecoder::DispatchCsi(uint8_t f, std::vector<TermEvent>& out) {
  std::string_view s = seq_;
  if (!s.empty() && s[0] == '<') {  // SGR mouse: ESC [ < b ; x ; y M|m
    if (f != 'M' && f != 'm') return;
    auto p = Params(s.substr(1));
    if (p.size() != 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return;
    MouseReport m;
    m.button = p[0] & 3;
    m.motion = (p[0] & 32) != 0;
    m.wheel = (p[0] & 64) != 0;
    if (p[0] & 128) return;  // extra buttons 8-11: no PC counterpart
    m.release = f == 'm';
    m.col = p[1];
    m.row = p[2];
    TermEvent e;
    e.kind = TermEvent::Kind::Mouse;
    e.mouse = m;
    out.push_back(e);
    return;
  }
  if (f == 'c' && !s.empty() && s[0] == '>') {  // secondary device attributes: who the terminal is
    auto id = Params(s.substr(1));
    if (Param(id, 0, -1) == 0 && Param(id, 1, -1) == 136) opt_.putty = true;
    return;
  }
  if (!s.empty() && (s[0] < '0' || s[0] > ';')) return;  // private replies (DA, DECRQM...)
  auto p = Params(s);
  int named = kNone, mod = 1;
  if (int k = LetterKey(f); k != kNone) {
    named = k;
    // ESC [ 1 ; 5 C, or the older ESC [ 5 C
    mod = p.size() >= 2 ? Param(p, 1, 1) : Param(p, 0, 1);
  } else if (f == '~' || f == '^' || f == '@' || f == '$') {
    named = TildeKey(Param(p, 0, 0));
    mod = f == '~' ? Param(p, 1, 1) : f == '^' ? 5 : f == '@' ? 6 : 2;
  } else if (f >= 'a' && f <= 'd' && s.empty()) {  // rxvt Shift+arrows
    named = kUp + (f - 'a');
    mod = 2;
  } else if (f == 'Z' && s.empty()) {
    EmitKey(PcKey{0, kScanTab}, out);  // Shift+Tab
    return;
  }
  if (named == kNone) return;
  EmitKey(NamedKey(named, mod), out);
}

void KeyDecoder::DispatchSs3(uint8_t f, std::vector<TermEvent>& out) {
  auto p = Params(seq_);
  int mod = Param(p, p.size() - 1, 1);
  if (opt_.linuxConsole || opt_.putty) {
    // The Linux console's and PuTTY's keypad top row: NumLock, /, *, -.
    switch (f) {
      case 'P': return;
      case 'Q': EmitKey(PcKey{'/', 53}, out); return;
      case 'R': EmitKey(PcKey{'*', 55}, out); return;
      case 'S': EmitKey(PcKey{'-', kScanPadMinus}, out); return;
      default: break;
    }
  }
  if (int k = LetterKey(f); k != kNone) {
    // In normal cursor-key mode an unmodified ESC O C / ESC O D is PuTTY's
    // Ctrl+Right / Ctrl+Left.
    if ((k == kLeft || k == kRight) && seq_.empty()) mod = 5;
    EmitKey(NamedKey(k, mod), out);
    return;
  }
  if (f >= 'a' && f <= 'd') {  // rxvt Ctrl+arrows
    EmitKey(NamedKey(kUp + (f - 'a'), 5), out);
    return;
  }
  if (f == 'E') return;  // keypad 5 without NumLock: no key
  if (auto k = KeypadKey(f)) EmitKey(*k, out);
}

}  // namespace tarn
