/*
 * Runs the node settings screen as a loop over the focused field. RunNodeSettings draws the art
 * and values, then hands FocusField to a text, toggle or Done handler. A handler changes the
 * configuration in place and leaves the next focus in FocusField and its last key in LastKey, so
 * handlers never call each other. The loop redraws the values after each handler, because a change
 * of node changes several boxes at once. Only NodeDoneStep writes the file, and its true result
 * ends the loop.
 */
#include "screens/node_settings.h"

#include "config/config_file.h"
#include "config/file_message.h"
#include "console/colours.h"
#include "console/text.h"
#include "edit/field_editor.h"
#include "host/keys.h"
#include "pc/input.h"
#include "pc/screen_fx.h"
#include "render/prompt.h"
#include "render/render.h"
#include "screens/node_fields.h"
#include "session/session.h"

namespace tarn {
namespace {

// Where ShowNodeValues puts each value: the box it clears first and how many
// cells of the value it shows (the box, or the field's maximum where that is
// one cell more).
struct ValueBox {
  // The BBS name clears columns 25 to 71 and shows 46 cells from 26, ending level with its box.
  // The sysop clears 47 to 71 but shows 25 cells from 48, so its last cell is column 72.
  int row, clearCol, clearWidth, valueCol, shown;
  // A function rather than a stored reference, because the path, port and similar values depend on
  // the node current at the time of drawing.
  const std::string& (*value)(const NodeScreen&);
};

// clang-format off
const ValueBox kValueBoxes[] = {
    {4, 25, 5, 26, 4,    [](const NodeScreen& s) -> const std::string& { return s.cfg.nodeCount; }},
    {6, 25, 47, 26, 46,  [](const NodeScreen& s) -> const std::string& { return s.cfg.bbsName; }},
    {8, 47, 25, 48, 25,  [](const NodeScreen& s) -> const std::string& { return s.cfg.sysop; }},
    {10, 25, 9, 26, 9,   [](const NodeScreen& s) -> const std::string& { return s.cfg.bbsVersion; }},
    {10, 51, 21, 52, 20, [](const NodeScreen& s) -> const std::string& { return s.cfg.bbsData; }},
    {12, 25, 47, 26, 46, [](const NodeScreen& s) -> const std::string& { return CurrentNodeEntry(s).path; }},
    {14, 20, 3, 21, 2,   [](const NodeScreen& s) -> const std::string& { return CurrentNodeEntry(s).comPort; }},
    {14, 33, 9, 35, 7,   [](const NodeScreen& s) -> const std::string& { return CurrentNodeEntry(s).baud; }},
    {14, 63, 9, 64, 8,   [](const NodeScreen& s) -> const std::string& { return CurrentNodeEntry(s).lock; }},
    {16, 40, 4, 41, 3,   [](const NodeScreen& s) -> const std::string& { return CurrentComPort(s).irq; }},
    {16, 25, 6, 26, 5,   [](const NodeScreen& s) -> const std::string& { return CurrentComPort(s).base; }},
};
// clang-format on

void ApplyNavigation(NodeScreen& screen, int field) {
  // The move is looked up from the field just operated, not from FocusField, which a hover may
  // already have changed. Any other key leaves FocusField as it stands.
  if (screen.LastKey == kScanUp)
    screen.FocusField = kNodeFocus[field].up;
  else if (screen.LastKey == kScanDown || screen.LastKey == kScanEnter)
    screen.FocusField = kNodeFocus[field].down;
}

// Edits the configuration string in place and repeats the whole prompt and edit until the field's
// finish function accepts the value. A field without one accepts the first edit.
void RunTextField(NodeScreen& screen, const NodeTextField& tf) {
  bool accepted = false;
  while (!accepted) {
    if (screen.pc.MousePresent) HideMouse(screen.pc);
    ShowPrompt(screen.pc, ExpandPrompt(screen, tf.prompt));
    SetEditColour(screen.pc);
    Blank(screen.pc, tf.row, tf.clearCol, tf.clearWidth);
    screen.pc.con.Locate(tf.row, tf.valueCol, 1);
    // KeepCase leaves the flag on for later fields, and UpperForEdit turns it off only until the
    // edit below has ended. A field with another rule takes whatever the last typed field left.
    if (tf.caseRule == CaseRule::KeepCase) screen.session.AllowLowerCase = true;
    if (tf.caseRule == CaseRule::UpperForEdit) screen.session.AllowLowerCase = false;

    FieldEditOptions options;
    options.maxLength = tf.maxLength;
    options.letterCase = screen.session.AllowLowerCase ? LetterCase::AsTyped : LetterCase::Upper;
    options.pageKeys = {kScanPgUp, kScanPgDn};
    options.hover = [&screen] { return NodeScreenHitTest(screen); };
    // Bound before a page key changes currentNode, so the trim and finish below still work on the
    // string that was edited.
    std::string& value = tf.value(screen);
    // A full copy, taken before the editor writes, from which the cells outside the box are put
    // back afterwards.
    const Console before = screen.pc.con;
    screen.LastKey = EditTextField(screen.pc, options, value);
    // With a mouse Enter moves on at once: the editor parked the pointer off the fields.
    if (screen.LastKey == kScanEnter && screen.pc.MousePresent) ++screen.FocusField;
    // The last argument is the box's last column, inclusive: a box 47 wide from column 25 ends at
    // 71.
    PutBackOutsideField(screen.pc.con, before, tf.row, tf.clearCol, tf.clearCol + tf.clearWidth - 1);
    if (tf.caseRule == CaseRule::UpperForEdit) screen.session.AllowLowerCase = true;

    if (screen.LastKey == kScanPgUp || screen.LastKey == kScanPgDn) {
      // The neighbouring node; the whole indicator is drawn, so no digit of
      // a longer number stays behind. The value comes back padded by the
      // editor; stored like that, a path would get the drop file appended
      // after the padding.
      screen.currentNode = SteppedNode(screen, screen.LastKey == kScanPgUp ? -1 : +1);
      ShowNodeIndicator(screen, false);
      TrimTrailingSpaces(value);
    }
    // This also runs after a page key. When finish refuses, the next pass fetches the value afresh
    // for the node then current.
    accepted = tf.finish == nullptr || tf.finish(screen, value);
  }
  ApplyNavigation(screen, tf.field);
}

// Polls until a key or the pointer takes the focus away, stepping the value on each space or while
// a mouse button is held. Stepped values reach their boxes through the caller's ShowNodeValues.
void RunToggleField(NodeScreen& screen, const NodeToggleField& tg) {
  if (screen.pc.MousePresent) HideMouse(screen.pc);
  ShowPrompt(screen.pc, ExpandPrompt(screen, screen.pc.MousePresent ? tg.mousePrompt : tg.keyPrompt));
  screen.pc.con.SetCursorVisible(false);
  // The position within the field's choices belongs to this visit alone: start receives it first,
  // and each step then works on the same variable.
  int pos = 0;
  tg.start(screen, pos);
  if (screen.pc.MousePresent) ShowMouse(screen.pc);

  for (;;) {
    InputEvent ev;
    const bool hovered = HoverElsePoll(screen.pc, screen.FocusField, kNodeRegions, ev);
    screen.LastKey = ev.scan;
    // The hover has already set FocusField, so no navigation may follow.
    if (hovered) break;
    if (LeavesColumnField(ev.scan)) {
      ApplyNavigation(screen, tg.field);
      if (ev.scan == kScanEnter && screen.pc.MousePresent && tg.parkOnEnter) MoveMouse(screen.pc, 25, 40);
      break;
    }
    bool held = false;
    if (ButtonHeld(screen.pc)) {
      held = true;
      HoldRepeatPause(screen.pc);
    }
    // Tested after the pause and before the step, so a pointer that has moved to another field
    // takes the focus without changing this value.
    if (NodeScreenHitTest(screen)) break;
    if (ev.ascii == ' ' || held) tg.step(screen, pos);
  }
  // Each way out of the loop passes here, so the number never goes on blinking without the focus.
  if (tg.field == kNodeStepField) ShowNodeIndicator(screen, false);
}

}  // namespace

// Leaves the pointer hidden while the art is drawn; RunNodeSettings shows it again once the values
// are in place.
void DrawNodeScreen(NodeScreen& screen) {
  ScreenWipe(screen.pc, 0);
  StatusClockOff(screen.pc);
  screen.pc.con.SetColour(kWhite, kBlack);
  screen.pc.con.ClearText();
  if (screen.pc.MousePresent) HideMouse(screen.pc);
  RenderAt(screen.pc, 1, 1, ArtData(!screen.pc.ColorMode ? "nodes_mono" : "nodes"));
}

void ShowNodeValues(NodeScreen& screen) {
  screen.pc.con.SetCursorVisible(false);
  SetValueColour(screen.pc);
  for (const ValueBox& b : kValueBoxes) {
    Blank(screen.pc, b.row, b.clearCol, b.clearWidth);
    WriteValue(screen.pc, b.row, b.valueCol, b.value(screen), b.shown);
  }
  // The configuration holds a code and the screen shows its name. A code that matches no entry
  // writes nothing.
  for (const BbsType& t : kBbsTypes)
    if (screen.cfg.bbsType == t.code) WriteValue(screen.pc, 8, 25, t.displayName);
  // Back to white on black first, so that the 64 blanks over columns 8 to 71 do not take the value
  // colour.
  screen.pc.con.SetColour(kWhite, kBlack);
  RenderAt(screen.pc, 19, 8, std::string(64, ' '));
}

void ShowNodeIndicator(NodeScreen& screen, bool blinking) {
  // Always two cells, so going from node 10 to node 9 leaves no digit behind.
  std::string number = screen.currentNode;
  if (number.size() < 2) number.resize(2, ' ');
  RenderAt(screen.pc, 16, 52,
           std::string(blinking ? kSgrAddBlinkYellowOnRed : kSgrAddYellowOnRed) + number + std::string(kSgrReset));
}

bool NodeScreenHitTest(NodeScreen& screen) { return HoverToFocus(screen.pc, screen.FocusField, kNodeRegions); }

// Looks the field up in the text table, then in the toggle table. A number found in neither does
// nothing, and Done is handled by the caller.
void RunNodeField(NodeScreen& screen, int field) {
  for (const NodeTextField& tf : kNodeTextFields)
    if (tf.field == field) return RunTextField(screen, tf);
  for (const NodeToggleField& tg : kNodeToggleFields)
    if (tg.field == field) return RunToggleField(screen, tg);
}

// The marks drawn on entry are taken off only when the focus moves away; a successful save returns
// with the pointer hidden.
bool NodeDoneStep(NodeScreen& screen) {
  if (screen.pc.MousePresent) {
    ShowPrompt(screen.pc, "`Hit ^[}ENTER^] `or ^[}CLICK MOUSE^] `to Exit");
    HideMouse(screen.pc);
  } else {
    ShowPrompt(screen.pc, "`Hit ^[}ENTER^] `to Exit");
  }
  RenderAt(screen.pc, 16, 63, DoneMarksOn());
  if (screen.pc.MousePresent) ShowMouse(screen.pc);

  for (;;) {
    InputEvent ev;
    const bool hovered = HoverElsePoll(screen.pc, screen.FocusField, kNodeRegions, ev);
    screen.LastKey = ev.scan;
    if (hovered) break;
    if (NodeScreenHitTest(screen)) break;
    if (ev.scan == kScanUp || ev.scan == kScanDown) {
      ApplyNavigation(screen, kNodeDoneField);
      break;
    }
    // The hover tests above have already let another field take the focus, so a button press that
    // gets this far counts as Done.
    if (ev.scan == kScanEnter || ButtonHeld(screen.pc)) {
      if (screen.pc.MousePresent) HideMouse(screen.pc);
      screen.save = WriteConfig(screen.session.config);
      bool saved = ShowSaveResult(screen.pc, screen.session.sound, screen.save);
      if (screen.pc.MousePresent) ShowMouse(screen.pc);
      // Not saved: the screen stays, its edits with it, for Done again or a
      // deliberate Escape.
      if (!saved) continue;
      if (screen.pc.MousePresent) HideMouse(screen.pc);
      PressDoneButton(screen.pc, screen.session.sound, 16, 64);
      return true;
    }
  }
  RenderAt(screen.pc, 16, 63, DoneMarksOff());
  return false;
}

void RunNodeSettings(Session& session) {
  NodeScreen screen(session);
  RunNodeSettings(screen);
}

void RunNodeSettings(NodeScreen& screen) {
  DrawNodeScreen(screen);
  if (screen.pc.MousePresent) MoveMouse(screen.pc, 24, 40);
  ShowPrompt(screen.pc, screen.pc.MousePresent ? "}Use {ARROW KEYS }or {MOUSE } to Select" : "}Use {ARROW KEYS }to Select");
  // Set again despite the same defaults in NodeScreen, because a caller may keep one screen for
  // several visits. It must precede ShowNodeValues, which reads the current node.
  screen.currentNode.assign(1, '1');  // not = "1": g++ 12 warns falsely (-Wrestrict) here
  screen.FocusField = 1;
  ShowNodeValues(screen);
  ShowNodeIndicator(screen, false);
  if (screen.pc.MousePresent) ShowMouse(screen.pc);

  for (;;) {
    // Handlers may step past either end: 15 becomes Done at 14, and 0 becomes field 1.
    if (screen.FocusField > kNodeDoneField) screen.FocusField = kNodeDoneField;
    if (screen.FocusField < 1) screen.FocusField = 1;
    if (screen.FocusField == kNodeDoneField) {
      if (NodeDoneStep(screen)) return;
    } else {
      RunNodeField(screen, screen.FocusField);
    }
    ShowNodeValues(screen);
  }
}

}  // namespace tarn
