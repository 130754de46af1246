#include "host/keys.h"

#include <cctype>

namespace tarn {

int ScanCodeFor(char ch) {
  // Rows of the US keyboard with their first scan code.
  struct Row {
    const char* plain;
    const char* shifted;
    int first;
  };
  static constexpr Row kKeyRows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 2},
      {"qwertyuiop[]", "QWERTYUIOP{}", 16},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
  };
  if (ch == ' ') return kScanSpace;
  if (ch == '\r') return kScanEnter;
  if (ch == '\t') return kScanTab;
  if (ch == 8) return kScanBackspace;
  if (ch == 27) return kScanEsc;
  for (const Row& r : kKeyRows)
    for (int i = 0; r.plain[i]; ++i)
      if (r.plain[i] == ch || r.shifted[i] == ch) return r.first + i;
  if (ch >= 1 && ch <= 26) return ScanCodeFor(static_cast<char>('a' + ch - 1));  // Ctrl+letter
  return 0;
}

namespace {

// One byte typed without a sequence.
std::optional<PcKey> PlainKey(uint8_t b) {
  switch (b) {
    case 13: return PcKey{13, kScanEnter};
    case 9: return PcKey{9, kScanTab};
    case 8: case 127: return PcKey{8, kScanBackspace};
    case 0: return PcKey{0, 3};  // Ctrl+@ as the PC reports Ctrl+2
    case 28: return PcKey{28, 43};
    case 29: return PcKey{29, 27};
    case 30: return PcKey{30, 7};
    case 31: return PcKey{31, 12};
    // A terminal cannot tell the keypad's + and - from the main keys; take
    // them as the keypad's, which every screen accepts, and leave = and _ on
    // the main keyboard.
    case '+': return PcKey{'+', kScanPadPlus};
    case '-': return PcKey{'-', kScanPadMinus};
    default: break;
  }
  if (b < 27) return PcKey{b, static_cast<uint8_t>(ScanCodeFor(static_cast<char>(b)))};  // Ctrl+letter
  if (b >= 32 && b < 127) return PcKey{b, static_cast<uint8_t>(ScanCodeFor(static_cast<char>(b)))};
  return std::nullopt;
}

}  // namespace

std::optional<PcKey> KeyForTypedByte(uint8_t byte) {
  if (byte == 0x1B || byte >= 0x80) return std::nullopt;
  return PlainKey(byte);
}

}  // namespace tarn
