#include "host/mouse_driver.h"

#include <algorithm>

#include "console/console.h"

namespace tarn {

void MouseDriver::Reset() {
  x_ = 320;
  y_ = 100;
  hide_ = 1;
  presses_[0] = presses_[1] = presses_[2] = 0;
  fresh_ = tapped_ = 0;
  tapNew_ = false;
  parked_ = true;
}

void MouseDriver::Up(int bits) {
  if (fresh_ & held_ & bits) tapNew_ = true;
  tapped_ |= fresh_ & held_ & bits;
  held_ &= ~bits;
}

void MouseDriver::Tick(double now) {
  if (tapNew_) {
    tapNew_ = false;
    tappedAt_ = now;
  } else if (tapped_ && now - tappedAt_ > kTapSeconds) {
    tapped_ = 0;
  }
}

void MouseDriver::Report(const MouseReport& m, int row, int col) {
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  // Only a real move to another cell takes the pointer from where the
  // program put it; a click where the mouse already was does not.
  if (row != lastRow_ || col != lastCol_) {
    x_ = (col - 1) * 8 + 3;
    y_ = (row - 1) * 8 + 3;
    lastRow_ = row;
    lastCol_ = col;
    parked_ = false;
  }
  if (m.wheel) return;
  // Report buttons 0 left, 1 middle, 2 right; driver bits 1 left, 2 right,
  // 4 middle, and press counters indexed 0 left, 1 right, 2 middle.
  static constexpr int kBit[3] = {1, 4, 2};
  static constexpr int kCounter[3] = {0, 2, 1};
  if (m.motion) {
    if (m.button == 3) Up(7);  // nothing held: a lost release is healed
    return;
  }
  if (m.button == 3) {  // X10 release: which button is not said
    Up(7);
    return;
  }
  if (m.release) {
    Up(kBit[m.button]);
  } else {
    held_ |= kBit[m.button];
    fresh_ |= kBit[m.button];
    ++presses_[kCounter[m.button]];
  }
}

int MouseDriver::Buttons() {
  int b = held_ | tapped_;
  tapped_ = 0;
  fresh_ = 0;
  return b;
}

int MouseDriver::Presses(int button) {
  if (button < 0 || button > 2) return 0;
  int n = presses_[button];
  presses_[button] = 0;
  return n;
}

void MouseDriver::MoveTo(int x, int y) {
  x_ = std::clamp(x, 0, kCols * 8 - 1);
  y_ = std::clamp(y, 0, kRows * 8 - 1);
  parked_ = true;
}

}  // namespace tarn
