#include "screens/node_settings.h"

#include "app/run.h"
#include "config/config_file.h"
#include "console/colours.h"
#include "console/text.h"
#include "edit/field_editor.h"
#include "host/keys.h"
#include "pc/input.h"
#include "pc/screen_fx.h"
#include "render/prompt.h"
#include "render/render.h"
#include "screens/node_fields.h"

namespace tarn {
namespace {

// Where ShowNodeValues puts each value: the box it clears first and how many
// cells of the value it shows (the box, or the field's maximum where that is
// one cell more).
struct ValueBox {
  int row, clearCol, clearWidth, valueCol, shown;
  const std::string& (*value)(const Run&);
};

// clang-format off
const ValueBox kValueBoxes[] = {
    {4, 25, 5, 26, 4,    [](const Run& r) -> const std::string& { return r.cfg.nodeCount; }},
    {6, 25, 47, 26, 46,  [](const Run& r) -> const std::string& { return r.cfg.bbsName; }},
    {8, 47, 25, 48, 25,  [](const Run& r) -> const std::string& { return r.cfg.sysop; }},
    {10, 25, 9, 26, 9,   [](const Run& r) -> const std::string& { return r.cfg.bbsVersion; }},
    {10, 51, 21, 52, 20, [](const Run& r) -> const std::string& { return r.cfg.bbsData; }},
    {12, 25, 47, 26, 46, [](const Run& r) -> const std::string& { return CurrentNodeEntry(r).path; }},
    {14, 20, 3, 21, 2,   [](const Run& r) -> const std::string& { return CurrentNodeEntry(r).comPort; }},
    {14, 33, 9, 35, 7,   [](const Run& r) -> const std::string& { return CurrentNodeEntry(r).baud; }},
    {14, 63, 9, 64, 8,   [](const Run& r) -> const std::string& { return CurrentNodeEntry(r).lock; }},
    {16, 40, 4, 41, 3,   [](const Run& r) -> const std::string& { return CurrentComPort(r).irq; }},
    {16, 25, 6, 26, 5,   [](const Run& r) -> const std::string& { return CurrentComPort(r).base; }},
};
// clang-format on

void ApplyNavigation(Run& run, int field) {
  if (run.LastKey == kScanUp)
    run.FocusField = kNodeFocus[field].up;
  else if (run.LastKey == kScanDown || run.LastKey == kScanEnter)
    run.FocusField = kNodeFocus[field].down;
}

void RunTextField(Run& run, const NodeTextField& tf) {
  bool accepted = false;
  while (!accepted) {
    if (run.pc.MousePresent) HideMouse(run.pc);
    ShowPrompt(run.pc, ExpandPrompt(run, tf.prompt));
    SetEditColour(run.pc);
    Blank(run, tf.row, tf.clearCol, tf.clearWidth);
    run.pc.con.Locate(tf.row, tf.valueCol, 1);
    if (tf.caseRule == CaseRule::KeepCase) run.AllowLowerCase = 1;
    if (tf.caseRule == CaseRule::UpperForEdit) run.AllowLowerCase = 0;

    FieldEditOptions options;
    options.maxLength = tf.maxLength;
    options.letterCase = run.AllowLowerCase == 1 ? LetterCase::AsTyped : LetterCase::Upper;
    options.pageKeys = {kScanPgUp, kScanPgDn};
    options.hover = [&run] { return NodeScreenHitTest(run); };
    std::string& value = tf.value(run);
    const Console before = run.pc.con;
    run.LastKey = EditTextField(run.pc, options, value);
    if (run.LastKey == kScanEnter && run.pc.MousePresent) ++run.FocusField;
    PutBackOutsideField(run.pc.con, before, tf.row, tf.clearCol, tf.clearCol + tf.clearWidth - 1);
    if (tf.caseRule == CaseRule::UpperForEdit) run.AllowLowerCase = 1;

    if (run.LastKey == kScanPgUp || run.LastKey == kScanPgDn) {
      // The neighbouring node; the whole indicator is drawn, so no digit of
      // a longer number stays behind. The value comes back padded by the
      // editor; stored like that, a path would get the drop file appended
      // after the padding.
      run.currentNode = SteppedNode(run, run.LastKey == kScanPgUp ? -1 : +1);
      ShowNodeIndicator(run, false);
      TrimTrailingSpaces(value);
    }
    accepted = tf.finish == nullptr || tf.finish(run, value);
  }
  ApplyNavigation(run, tf.field);
}

void RunToggleField(Run& run, const NodeToggleField& tg) {
  if (run.pc.MousePresent) HideMouse(run.pc);
  ShowPrompt(run.pc, ExpandPrompt(run, run.pc.MousePresent ? tg.mousePrompt : tg.keyPrompt));
  run.pc.con.SetCursorVisible(false);
  int pos = 0;
  tg.start(run, pos);
  if (run.pc.MousePresent) ShowMouse(run.pc);

  for (;;) {
    InputEvent ev = PollFieldInput(run.pc);
    run.LastKey = ev.scan;
    if (LeavesColumnField(ev.scan)) {
      ApplyNavigation(run, tg.field);
      if (ev.scan == kScanEnter && run.pc.MousePresent && tg.parkOnEnter) MoveMouse(run.pc, 25, 40);
      break;
    }
    bool held = false;
    if (ButtonHeld(run)) {
      held = true;
      HoldRepeatPause(run.pc);
    }
    if (NodeScreenHitTest(run)) break;
    if (ev.ascii == ' ' || held) tg.step(run, pos);
  }
  if (tg.field == kNodeStepField) ShowNodeIndicator(run, false);
}

}  // namespace

void DrawNodeScreen(Run& run) {
  ScreenWipe(run.pc, 0);
  StatusClockOff(run.pc);
  run.pc.con.SetColour(kWhite, kBlack);
  run.pc.con.ClearText();
  if (run.pc.MousePresent) HideMouse(run.pc);
  RenderAt(run.pc, 1, 1, ArtData(!run.pc.ColorMode ? "nodes_mono" : "nodes"));
}

void ShowNodeValues(Run& run) {
  run.pc.con.SetCursorVisible(false);
  SetValueColour(run);
  for (const ValueBox& b : kValueBoxes) {
    Blank(run, b.row, b.clearCol, b.clearWidth);
    WriteValue(run, b.row, b.valueCol, b.value(run), b.shown);
  }
  for (const BbsType& t : kBbsTypes)
    if (run.cfg.bbsType == t.code) WriteValue(run, 8, 25, t.displayName);
  run.pc.con.SetColour(kWhite, kBlack);
  RenderAt(run.pc, 19, 8, std::string(64, ' '));
}

void ShowNodeIndicator(Run& run, bool blinking) {
  // Always two cells, so going from node 10 to node 9 leaves no digit behind.
  std::string number = run.currentNode;
  if (number.size() < 2) number.resize(2, ' ');
  RenderAt(run.pc, 16, 52,
           std::string(blinking ? kSgrAddBlinkYellowOnRed : kSgrAddYellowOnRed) + number + std::string(kSgrReset));
}

bool NodeScreenHitTest(Run& run) { return HoverToFocus(run, kNodeRegions); }

void RunNodeField(Run& run, int field) {
  for (const NodeTextField& tf : kNodeTextFields)
    if (tf.field == field) return RunTextField(run, tf);
  for (const NodeToggleField& tg : kNodeToggleFields)
    if (tg.field == field) return RunToggleField(run, tg);
}

bool NodeDoneStep(Run& run) {
  if (run.pc.MousePresent) {
    ShowPrompt(run.pc, "`Hit ^[}ENTER^] `or ^[}CLICK MOUSE^] `to Exit");
    HideMouse(run.pc);
  } else {
    ShowPrompt(run.pc, "`Hit ^[}ENTER^] `to Exit");
  }
  RenderAt(run.pc, 16, 63, DoneMarksOn());
  if (run.pc.MousePresent) ShowMouse(run.pc);

  for (;;) {
    InputEvent ev = PollFieldInput(run.pc);
    run.LastKey = ev.scan;
    if (NodeScreenHitTest(run)) break;
    if (ev.scan == kScanUp || ev.scan == kScanDown) {
      ApplyNavigation(run, kNodeDoneField);
      break;
    }
    if (ev.scan == kScanEnter || ButtonHeld(run)) {
      if (run.pc.MousePresent) HideMouse(run.pc);
      WriteConfig(run);
      PressDoneButton(run.pc, run.sound, 16, 64);
      return true;
    }
  }
  RenderAt(run.pc, 16, 63, DoneMarksOff());
  return false;
}

void RunNodeSettings(Run& run) {
  DrawNodeScreen(run);
  if (run.pc.MousePresent) MoveMouse(run.pc, 24, 40);
  ShowPrompt(run.pc, run.pc.MousePresent ? "}Use {ARROW KEYS }or {MOUSE } to Select" : "}Use {ARROW KEYS }to Select");
  run.currentNode.assign(1, '1');  // not = "1": g++ 12 warns falsely (-Wrestrict) here
  run.FocusField = 1;
  ShowNodeValues(run);
  ShowNodeIndicator(run, false);
  if (run.pc.MousePresent) ShowMouse(run.pc);

  for (;;) {
    if (run.FocusField > kNodeDoneField) run.FocusField = kNodeDoneField;
    if (run.FocusField < 1) run.FocusField = 1;
    if (run.FocusField == kNodeDoneField) {
      if (NodeDoneStep(run)) return;
    } else {
      RunNodeField(run, run.FocusField);
    }
    ShowNodeValues(run);
  }
}

}  // namespace tarn
