/*
 * Runs the program from start-up to exit around one loop: draw the menu, wait for a choice, show
 * the press, run the chosen screen, draw again. The focused entry is an odd number held by the
 * loop and passed by reference to the drawing and waiting steps; its row and label are worked out
 * from it. The mouse has to be probed before the menu is drawn, because the drawing steps branch
 * on MousePresent. The loop ends only through the exit sequence.
 */
#include "screens/main_menu.h"

#include <string>

#include "config/config_file.h"
#include "config/file_message.h"
#include "host/keys.h"
#include "media/welcome.h"
#include "pc/input.h"
#include "pc/screen_fx.h"
#include "render/prompt.h"
#include "render/render.h"
#include "screens/field_kit.h"
#include "screens/screen_table.h"
#include "session/session.h"
#include "sound/sound_effects.h"
#include "sound/tone_queue.h"

namespace tarn {
namespace {

constexpr int kEntryCol = 17;

// The pointer over an entry (columns 18-63) or the Done button (38-45)
// names that entry's MenuItem.
constexpr HitRegion kItems[] = {
    {1, 6, 18, 63}, {3, 8, 18, 63}, {5, 10, 18, 63}, {7, 12, 18, 63}, {9, 14, 18, 63}, {kMenuDone, 16, 38, 45},
};

void ShowMenu(Session& session, int& item) {
  StatusClockOn(session.pc);
  ScreenWipe(session.pc, 0);
  DrawMainMenu(session);
  item = 1;
  if (session.pc.MousePresent) {
    ShowMouse(session.pc);
    // Neither 23 nor 40 is a row in kItems, so the parked pointer names no entry and cannot pull
    // the focus off item 1.
    MoveMouse(session.pc, 23, 40);
  }
  HighlightMenuItem(session, item);
  if (session.pc.MousePresent) ShowMouse(session.pc);
}

// Waits for a choice; returns the scan code of the key that ended the wait
// (0 for a mouse button).
int ChooseItem(Session& session, int& item) {
  InputEvent ev;
  auto hover = [&] {
    if (HoverToFocus(session.pc, item, kItems)) HighlightMenuItem(session, item);
  };
  for (;;) {
    // The pointer before and after each poll: a move a resting pointer takes
    // back is taken back before the next sleep.
    hover();
    PollInput(session.pc, ev, session.pc.MousePresent);
    hover();
    if (ev.scan == kScanDown) {
      // Steps of 2 keep the item odd: down from 11 gives 13 and wraps to 1, up from 1 gives -1 and
      // wraps to 11.
      item += 2;
      if (item > kMenuDone) item = 1;
      HighlightMenuItem(session, item);
    }
    if (ev.scan == kScanUp) {
      item -= 2;
      if (item < 0) item = kMenuDone;
      HighlightMenuItem(session, item);
    }
    // A button chooses the focused entry wherever the pointer stands, while D and Escape end the
    // wait on any entry and are told apart by the returned code.
    if (ev.ascii == 13 || ev.scan == kScanD || ev.scan == kScanEsc || ButtonHeld(session.pc))
      return ev.scan;
  }
}

[[noreturn]] void ExitSequence(Session& session) {
  Console& con = session.pc.con;
  HideMouse(session.pc);
  PlaySoundEffect(session.sound, 1);
  PressDoneButton(session.pc, session.sound, 16, 39);
  con.Locate(18, 18);
  SetEditColour(session.pc);
  RenderColorText(session.pc, "          Thank You For Using Tarnvik!        ", 0, 0);
  // The clock goes off before the wait and the wipe, so the once-a-second status update does not
  // write into them.
  StatusClockOff(session.pc);
  Pause(session.pc, 3);
  PlaySoundEffect(session.sound, 8);
  ScreenWipe(session.pc, 0);
  con.Locate(1, 1);
  RenderColorText(session.pc, kSgrBold, 0, 0);
  con.SetColour(kWhite, kBlack);
  if (session.pc.MousePresent) HideMouse(session.pc);
  con.ClearText();
  EndProgram(0);
}

}  // namespace

void DrawMainMenu(Session& session) {
  if (session.pc.MousePresent) HideMouse(session.pc);
  session.pc.con.ClearText();
  const bool colour = session.pc.ColorMode;
  RenderAt(session.pc, 1, 1, ArtData(colour ? "mainmenu" : "mainmenu_mono"));
  // Without a mouse the bar names the arrow keys alone.
  if (!session.pc.MousePresent) RenderColorText(session.pc, ArtData(colour ? "mainmenu_nomouse" : "mainmenu_mono_nomouse"), 0, 0);
  if (session.pc.MousePresent) ShowMouse(session.pc);
}

// Draws the entries plain and then the chosen one over them, so no caller needs to tell which
// entry was lit before. Item 5 lands on row 10 with label (5 - 1) / 2 = 2; an even item would pick
// a row between entries.
void HighlightMenuItem(Session& session, int menuItem) {
  const std::string marker = session.pc.ColorMode ? Block() : std::string(kSgrBrightWhite) + Block();
  for (int i = 0; i < 5; ++i) {
    session.pc.con.Locate(6 + 2 * i, kEntryCol);
    RenderColorText(session.pc, std::string(kSgrBlackOnGrey) + " " + std::string(MenuLabels[i]) + " ", 0, 0);
  }
  session.pc.con.Locate(16, 38);
  RenderColorText(session.pc, DoneMarksOff(), 0, 0);
  if (session.pc.MousePresent) HideMouse(session.pc);
  if (menuItem != kMenuDone) {
    session.pc.con.Locate(menuItem + 5, kEntryCol);
    RenderColorText(session.pc,
                    std::string(kSgrBlinkOnGrey) + marker + std::string(kSgrWhiteOnGreen) +
                        std::string(MenuLabels[(menuItem - 1) / 2]) + std::string(kSgrBlinkOnGrey) + marker + std::string(kSgrReset),
                    0, 0);
  } else {
    session.pc.con.Locate(16, 38);
    RenderColorText(session.pc, DoneMarksOn(marker), 0, 0);
  }
  if (session.pc.MousePresent) ShowMouse(session.pc);
}

// Shows the entry moved one cell right with a strip of one colour below it. A 46-character label
// fills 1 + 48 = 49 cells from column 17, and the strip's size() + 3 matches that width.
void PressMenuItem(Session& session, int row, int col, std::string_view label) {
  if (!session.pc.ColorMode) return;
  Console& con = session.pc.con;
  if (session.pc.MousePresent) HideMouse(session.pc);
  con.Locate(row, col);
  con.SetColour(kLightBlue, kLightBlue);
  con.Put(' ');
  con.SetColour(kWhite, kLightGreen);
  con.Write(" " + std::string(label) + " ");
  con.Put(13);
  con.Locate(row + 1, col);
  con.SetColour(kLightBlue, kLightBlue);
  con.Write(std::string(label.size() + 3, ' '));
  con.Put(13);
  if (session.pc.MousePresent) ShowMouse(session.pc);
  Pause(session.pc, 1);
  con.SetColour(kWhite, kBlack);
}

void RunMainMenu(Session& session) {
  // An item the table has no screen for runs nothing, and the loop comes back to the menu.
  RunMainMenu(session, [](Session& r, int item) {
    if (auto screen = ScreenFor(item)) screen(r);
  });
}

void RunMainMenu(Session& session, const std::function<void(Session&, int)>& runScreen) {
  ReadWeekdayName(session.pc);
  session.sound.tones.SetBackground(true);
  StatusClockOff(session.pc);  // UpdateStatusLine runs once a second while the clock is on
  session.pc.MousePresent = InitMouse(session.pc) > 0;
  if (session.pc.MousePresent) HideMouse(session.pc);
  if (!session.TitleOff) PlayWelcome(session.pc, session.sound);
  ShowReadResult(session.pc, session.sound, ReadConfig(session.config));
  if (!session.TitleOff) {
    RenderAt(session.pc, 19, 1, std::string(kSgrBold) + std::string(64, ' '));
    session.pc.con.Locate(19, 1);
  }

  int item = 1;
  for (;;) {
    ShowMenu(session, item);
    int scan = ChooseItem(session, item);
    // Done is sorted out first because its item, 11, would index label 5, one past the end of
    // MenuLabels.
    if (item == kMenuDone || scan == kScanD || scan == kScanEsc) ExitSequence(session);

    StatusClockOff(session.pc);
    PlaySoundEffect(session.sound, 1);
    PressMenuItem(session, item + 5, kEntryCol, MenuLabels[(item - 1) / 2]);
    if (item == 3) ScreenWipe(session.pc, 0);
    runScreen(session, item);
  }
}

}  // namespace tarn
