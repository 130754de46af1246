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
  static constexpr Row kRows[] = {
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
  for (const Row& r : kRows)
    for (int i = 0; r.plain[i]; ++i)
      if (r.plain[i] == ch || r.shifted[i] == ch) return r.first + i;
  if (ch >= 1 && ch <= 26) return ScanCodeFor(static_cast<char>('a' + ch - 1));  // Ctrl+letter
  return 0;
}

}  // namespace tarn
