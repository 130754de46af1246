#include "edit/field_editor.h"

#include <algorithm>
#include <string>

#include "app/run.h"
#include "config/setup_config.h"
#include "console/colours.h"
#include "console/text.h"
#include "host/keys.h"
#include "pc/input.h"
#include "render/render.h"

namespace tarn {
namespace {

// Which settings screen is open decides the screen-wide keys and the hover test.
enum class Context { Node, Cdrom, Protocol };

Context ContextOf(const Run& run) {
  if (run.ProtocolScreenActive) return Context::Protocol;
  if (run.PromptRowOffset != 0) return Context::Cdrom;
  return Context::Node;
}

bool HoverMovedFocus(Run& run, Context ctx) {
  const std::function<bool(Run&)>& test = ctx == Context::Protocol ? run.ProtocolHoverTest
                                          : ctx == Context::Cdrom  ? run.CdromHoverTest
                                                                   : run.NodeScreenHitTest;
  return test && test(run);
}

// Page Up / Page Down on the node screen: the neighbouring node.
void StepNode(Run& run, int scan) {
  run.currentNode = SteppedNode(run, scan == kScanPgUp ? -1 : +1);
  RenderAt(run.pc, 16, 52, std::string(kSgrAddYellowOnRed) + run.currentNode + std::string(kSgrReset));
}

}  // namespace

std::string SteppedNode(const Run& run, int delta) {
  long count = std::clamp<long>(TextToNumber(run.cfg.nodeCount), 1, kMaxNodes);
  long n = TextToNumber(run.currentNode) + delta;
  // Only a step up wraps at the count: a step down from a node above a
  // lowered count goes to the node below it, not round to 1.
  if (delta > 0 && n > count) n = 1;
  if (n < 1) n = count;
  return std::to_string(n);
}

void EraseLeft(Pc& pc, int count) {
  for (int i = 0; i < count; ++i) RenderColorText(pc, "\b \b", 0, 0);
  pc.con.SetCursorVisible(true);
}

void EditTextField(Run& run, int maxLength, std::string& value) {
  const Context ctx = ContextOf(run);
  size_t cursor = 0;
  if (value.empty()) {
    value.assign(maxLength > 0 ? maxLength : 0, ' ');
  } else {
    // Shown as stored: a control byte in a hand-edited value is a glyph, so
    // the cursor column stays the character index and typing lands on it.
    Console& con = run.pc.con;
    const int row = con.Row(), col = con.Col();
    const int shown = con.PutGlyphs(row, col, value);
    con.Locate(row, col + shown);
    cursor = value.size();
    // A shorter value leaves the field's last cell free.
    if (static_cast<int>(value.size()) < maxLength) value.resize(maxLength - 1, ' ');
  }
  const size_t editLength = value.size();
  if (run.pc.MousePresent) ShowMouse(run.pc);
  SetEditColour(run.pc);

  for (;;) {
    InputEvent ev = PollInput(run.pc);
    run.LastKey = ev.scan;
    if (ev.scan == kScanEsc) QuickExit(run.pc);

    if (ctx == Context::Node && (ev.scan == kScanPgUp || ev.scan == kScanPgDn)) {
      StepNode(run, ev.scan);
      return;  // untrimmed, no line end: the node screen redraws everything
    }
    if (ev.scan == kScanEnter && run.pc.MousePresent) {
      if (ctx != Context::Protocol) ++run.FocusField;
      // Parked off the fields, so the hover test does not pull the focus back.
      MoveMouse(run.pc, 25, 40);
      break;
    }
    if (ev.scan == kScanUp || ev.scan == kScanDown) break;
    if (ctx == Context::Protocol && (ev.scan == kScanLeft || ev.scan == kScanRight)) break;
    if (run.pc.MousePresent && HoverMovedFocus(run, ctx)) break;
    if (ev.scan == kScanEnter) break;

    const int a = ev.ascii;
    if (a == 0) continue;
    if (a == 13) break;  // a carriage return without the Enter key, e.g. Ctrl+M
    if (a == 8) {
      if (cursor > 0) {
        if (run.pc.MousePresent) HideMouse(run.pc);
        EraseLeft(run.pc, 1);
        if (run.pc.MousePresent) ShowMouse(run.pc);
        value[--cursor] = ' ';
      }
    } else if (a >= 32 && a <= 126 && cursor < editLength) {
      char c = static_cast<char>(a);
      if (c >= 'a' && c <= 'z' && run.AllowLowerCase != 1) c = static_cast<char>(c - 32);
      value[cursor++] = c;
      if (run.pc.MousePresent) HideMouse(run.pc);
      RenderColorText(run.pc, std::string(1, c), 2, 0);
      if (run.pc.MousePresent) ShowMouse(run.pc);
    }
  }

  TrimTrailingSpaces(value);
  run.pc.con.Put(13);
}

}  // namespace tarn
