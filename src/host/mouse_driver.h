#pragma once
// The DOS mouse driver both hosts play: a logical pointer on the 640x200
// pixel grid fed by reports of the real mouse. MoveTo sets the pointer and it
// stays there until the user really moves the mouse to another cell; the hide
// counter, the button bits and the press counts behave as a DOS driver's.
namespace tarn {

// One report of the real mouse, in terminal cells (1-based).
struct MouseReport {
  int row = 0, col = 0;
  int button = 0;        // 0 left, 1 middle, 2 right, 3 none (X10 release, plain motion)
  bool release = false;  // button went up
  bool motion = false;   // pointer moved (button, if any, is held)
  bool wheel = false;    // wheel turn: no press, no release
  bool operator==(const MouseReport&) const = default;
};

class MouseDriver {
 public:
  // Reset: pointer hidden and centred, press counts cleared.
  void Reset();

  // A report in cells of the 80x25 area (1-based; outside cells are clamped).
  void Report(const MouseReport& m, int areaRow, int areaCol);

  int Presses(int button);  // 0 left, 1 right, 2 middle; resets that count
  // Button bits: 1 left, 2 right, 4 middle. A button pressed and released
  // before anyone asked still reads as down once, so a quick tap is seen by a
  // screen that acts on a held button, and only once.
  int Buttons();
  // The host's clock, told after reports and before Buttons(): a tap that no
  // screen has read within kTapSeconds is let go, so a tap made where no
  // button is read (a text field) cannot act later in another screen.
  static constexpr double kTapSeconds = 0.5;
  void Tick(double now);
  void Pixel(int* x, int* y) const {
    *x = x_;
    *y = y_;
  }
  void MoveTo(int x, int y);
  int Held() const { return held_; }  // down as the reports say (no tap held back)
  void Show() {
    if (hide_ > 0) --hide_;
  }
  void Hide() { ++hide_; }
  int HideCount() const { return hide_; }
  void SetHideCount(int n) { hide_ = n; }
  bool Visible() const { return hide_ == 0; }
  int Row() const { return y_ / 8 + 1; }
  int Col() const { return x_ / 8 + 1; }
  // The pointer is where the real mouse last was (not parked by MoveTo).
  bool AtRealMouse() const { return !parked_; }
  // The cell of the last report, 0 before the first.
  int ReportedRow() const { return lastRow_; }
  int ReportedCol() const { return lastCol_; }

 private:
  void Up(int bits);

  int x_ = 320, y_ = 100;
  int hide_ = 1;
  int held_ = 0;    // down as the reports say
  int fresh_ = 0;   // pressed since the last Buttons()
  int tapped_ = 0;  // pressed and released since the last Buttons()
  bool tapNew_ = false;
  double tappedAt_ = 0;
  int presses_[3] = {0, 0, 0};
  int lastRow_ = 0, lastCol_ = 0;
  bool parked_ = true;  // where the real mouse is, is not known yet
};

}  // namespace tarn
