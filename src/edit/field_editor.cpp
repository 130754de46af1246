#include "edit/field_editor.h"

#include <algorithm>
#include <string>

#include "console/text.h"
#include "host/keys.h"
#include "pc/input.h"
#include "pc/pc.h"
#include "render/render.h"

namespace tarn {
namespace {

bool Among(const std::vector<int>& keys, int scan) { return std::find(keys.begin(), keys.end(), scan) != keys.end(); }

}  // namespace

void EraseLeft(Pc& pc, int count) {
  for (int i = 0; i < count; ++i) RenderColorText(pc, "\b \b", 0, 0);
  pc.con.SetCursorVisible(true);
}

int EditTextField(Pc& pc, const FieldEditOptions& options, std::string& value) {
  const int maxLength = options.maxLength;
  size_t cursor = 0;
  if (value.empty()) {
    value.assign(maxLength > 0 ? maxLength : 0, ' ');
  } else {
    // Shown as stored: a control byte in a hand-edited value is a glyph, so
    // the cursor column stays the character index and typing lands on it.
    Console& con = pc.con;
    const int row = con.Row(), col = con.Col();
    const int shown = con.PutGlyphs(row, col, value);
    con.Locate(row, col + shown);
    cursor = value.size();
    // A shorter value leaves the field's last cell free.
    if (static_cast<int>(value.size()) < maxLength) value.resize(maxLength - 1, ' ');
  }
  const size_t editLength = value.size();
  if (pc.MousePresent) ShowMouse(pc);
  SetEditColour(pc);

  int key = 0;
  for (;;) {
    // The pointer has its say before a key is taken: a keyboard move that a
    // resting pointer takes back then costs no keystroke.
    if (pc.MousePresent && options.hover && options.hover()) {
      key = 0;
      break;
    }
    InputEvent ev = PollFieldInput(pc);
    key = ev.scan;

    if (Among(options.pageKeys, ev.scan)) return key;  // untrimmed, no line end
    if (ev.scan == kScanEnter && pc.MousePresent) {
      // Parked off the fields, so the hover test does not pull the focus back.
      MoveMouse(pc, 25, 40);
      break;
    }
    if (ev.scan == kScanUp || ev.scan == kScanDown) break;
    if (Among(options.leaveKeys, ev.scan)) break;
    if (ev.scan == kScanEnter) break;

    const int a = ev.ascii;
    if (a == 0) continue;
    if (a == 13) break;  // a carriage return without the Enter key, e.g. Ctrl+M
    if (a == 8) {
      if (cursor > 0) {
        if (pc.MousePresent) HideMouse(pc);
        EraseLeft(pc, 1);
        if (pc.MousePresent) ShowMouse(pc);
        value[--cursor] = ' ';
      }
    } else if (a >= 32 && a <= 126 && cursor < editLength) {
      char c = static_cast<char>(a);
      if (c >= 'a' && c <= 'z' && options.letterCase == LetterCase::Upper) c = static_cast<char>(c - 32);
      value[cursor++] = c;
      if (pc.MousePresent) HideMouse(pc);
      RenderColorText(pc, std::string(1, c), 2, 0);
      if (pc.MousePresent) ShowMouse(pc);
    }
  }

  TrimTrailingSpaces(value);
  pc.con.Put(13);
  return key;
}

}  // namespace tarn
