#pragma once
// PC keyboard scan codes (first set) the program tests, and the US-layout
// scan code of each printable character.
#include <cstdint>
#include <optional>

#include "host/host.h"

namespace tarn {

enum Scan : int {
  kScanEsc = 1,
  kScanMinus = 12,
  kScanEquals = 13,
  kScanBackspace = 14,
  kScanTab = 15,
  kScanEnter = 28,
  kScanD = 32,
  kScanSpace = 57,
  kScanF1 = 59,
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanPadMinus = 74,
  kScanLeft = 75,
  kScanRight = 77,
  kScanPadPlus = 78,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanCtrlLeft = 115,
  kScanCtrlRight = 116,
};

// Scan code of the US-layout key that types c (0 when none).
int ScanCodeFor(char c);

// The PC key one plain byte (0-127, not ESC) stands for when a terminal sends
// it: the key decoder's answer, and what the test host types, so a screen
// test types exactly what a user at a terminal does ('+' and '-' count as the
// keypad's keys there).
std::optional<PcKey> KeyForTypedByte(uint8_t byte);

}  // namespace tarn
