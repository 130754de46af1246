#pragma once
// The in-place line editor of the door settings: a free cursor over the
// text, insert and overwrite, word moves. Keyboard only; Escape just ends the
// edit (it does not leave the program).
#include <string>

namespace tarn {

struct Run;

// Results left in maxLength besides the final length.
constexpr int kLineEditEscape = -1;
constexpr int kLineEditNoRoom = -2;    // cursor column + maxLength reaches column 80
constexpr int kLineEditTooLong = -3;   // text longer than maxLength, or maxLength <= 0

// Edits text where it stands: the caller puts the cursor where it begins and
// sets its colour. On return maxLength holds the final length (Enter), -1
// (Escape, the trimmed text kept) or a refusal (-2, -3: nothing shown or
// changed). colourDisplay selects the colour display's cursor shapes.
// run.OverwriteMode (0 insert, -1 overwrite) survives from call to call.
void EditLineInPlace(Run& run, int& maxLength, std::string& text, int colourDisplay);

}  // namespace tarn
