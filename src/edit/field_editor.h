#pragma once
// The one-line text editor behind every typed value on the settings screens
// and in the installer. The calling screen says what it needs of an edit;
// the editor never asks which screen it is on.
#include <functional>
#include <string>
#include <vector>

namespace tarn {

struct Pc;

// How typed letters a-z are stored and shown.
enum class LetterCase { Upper, AsTyped };

struct FieldEditOptions {
  int maxLength = 1;
  LetterCase letterCase = LetterCase::Upper;
  // Scan codes that end the edit besides Enter, Up and Down (the protocol
  // screen's Left and Right).
  std::vector<int> leaveKeys;
  // Scan codes that end the edit at once, the value left padded as it is
  // and no line end written, so the screen can show another record's
  // values (the node screen's Page Up and Page Down).
  std::vector<int> pageKeys;
  // The screen's hover test, asked on every pass while a mouse is present,
  // before the pass takes a key: true when the pointer moved the focus to
  // another field, which ends the edit (the keys typed after stay waiting).
  std::function<bool()> hover;
};

// Edits value in place at the cursor. Returns the scan code of the key that
// ended the edit, or 0 when the hover test ended it. Enter with a mouse present also parks the
// pointer at row 25, column 40; the screen decides what Enter does to its
// focus. Escape ends the program.
int EditTextField(Pc& pc, const FieldEditOptions& options, std::string& value);
// Erases count characters left of the cursor on screen (the value is untouched).
void EraseLeft(Pc& pc, int count);

}  // namespace tarn
