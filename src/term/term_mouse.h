#pragma once
// The mouse driver the terminal host plays: a logical pointer on the 640x200
// pixel grid fed by xterm mouse reports. MoveTo sets the pointer and it stays
// there until the user really moves the mouse to another cell; the hide
// counter, the button bits and the press counts behave as a DOS driver's.
#include "term/key_decoder.h"

namespace tarn {

class TermMouse {
 public:
  // Reset: pointer hidden and centred, press counts cleared.
  void Reset();

  // A report in cells of the 80x25 area (1-based; outside cells are clamped).
  void Report(const MouseReport& m, int areaRow, int areaCol);

  int Presses(int button);  // 0 left, 1 right, 2 middle; resets that count
  int Buttons() const { return buttons_; }
  void Pixel(int* x, int* y) const {
    *x = x_;
    *y = y_;
  }
  void MoveTo(int x, int y);
  void Show() {
    if (hide_ > 0) --hide_;
  }
  void Hide() { ++hide_; }
  bool Visible() const { return hide_ == 0; }
  int Row() const { return y_ / 8 + 1; }
  int Col() const { return x_ / 8 + 1; }

 private:
  int x_ = 320, y_ = 100;
  int hide_ = 1;
  int buttons_ = 0;
  int presses_[3] = {0, 0, 0};
  int lastRow_ = 0, lastCol_ = 0;  // the cell the terminal last reported
};

}  // namespace tarn
