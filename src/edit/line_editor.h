#pragma once
// The in-place line editor of the door settings: a free cursor over the
// text, insert and overwrite, word moves. Keyboard only; Escape just ends the
// edit (it does not leave the program).
#include <string>

namespace tarn {

class ToneQueue;
struct Pc;

// Results besides the final length.
constexpr int kLineEditEscape = -1;
constexpr int kLineEditNoRoom = -2;    // cursor column + maxLength reaches column 80
constexpr int kLineEditTooLong = -3;   // text longer than maxLength, or maxLength <= 0

struct LineEditOptions {
  int maxLength = 0;
  bool colourDisplay = true;  // the colour display's cursor shapes, else the monochrome one's
  // The Insert key's mode (false insert, true overwrite), which the caller
  // keeps from one edit to the next; null: every edit starts in insert mode.
  bool* overwrite = nullptr;
};

// Edits text where it stands: the caller puts the cursor where it begins and
// sets its colour. Returns the final length (Enter), kLineEditEscape (the
// trimmed text kept) or a refusal (kLineEditNoRoom, kLineEditTooLong:
// nothing shown or changed). A key refused sounds a short tone.
int EditLineInPlace(Pc& pc, ToneQueue& tones, const LineEditOptions& options, std::string& text);

}  // namespace tarn
