#include "screens/main_menu.h"

#include <string>

#include "app/run.h"
#include "config/config_file.h"
#include "host/keys.h"
#include "media/welcome.h"
#include "pc/input.h"
#include "pc/screen_fx.h"
#include "render/prompt.h"
#include "render/render.h"
#include "screens/field_kit.h"
#include "screens/screen_table.h"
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

void ShowMenu(Run& run, int& item) {
  StatusClockOn(run);
  ScreenWipe(run, 0);
  DrawMainMenu(run);
  item = 1;
  if (run.MousePresent) {
    ShowMouse(run);
    MoveMouse(run, 23, 40);
  }
  HighlightMenuItem(run, item);
  if (run.MousePresent) ShowMouse(run);
}

// Waits for a choice; returns the scan code of the key that ended the wait
// (0 for a mouse button).
int ChooseItem(Run& run, int& item) {
  InputEvent ev;
  MouseState ms;
  for (;;) {
    PollInput(run, ev, run.MousePresent);
    if (run.MousePresent) {
      ReadMousePosition(run, ms);
      const HitRegion* hovered = RegionAt(kItems, ms.row, ms.col);
      if (hovered && hovered->field != item) {
        item = hovered->field;
        HighlightMenuItem(run, item);
      }
    }
    if (ev.scan == kScanDown) {
      item += 2;
      if (item > kMenuDone) item = 1;
      HighlightMenuItem(run, item);
    }
    if (ev.scan == kScanUp) {
      item -= 2;
      if (item < 0) item = kMenuDone;
      HighlightMenuItem(run, item);
    }
    if (ev.ascii == 13 || ev.scan == kScanD || ev.scan == kScanEsc || ButtonHeld(run))
      return ev.scan;
  }
}

[[noreturn]] void ExitSequence(Run& run) {
  Console& con = run.con;
  HideMouse(run);
  PlaySoundEffect(run, 1);
  PressDoneButton(run, 16, 39);
  con.Locate(18, 18);
  SetEditColour(run);
  RenderColorText(run, "          Thank You For Using Tarnvik!        ", 0, 0);
  StatusClockOff(run);
  Pause(run, 3);
  PlaySoundEffect(run, 8);
  ScreenWipe(run, 0);
  con.Locate(1, 1);
  RenderColorText(run, kSgrBold, 0, 0);
  con.SetColour(kWhite, kBlack);
  if (run.MousePresent) HideMouse(run);
  con.ClearText();
  EndProgram(0);
}

}  // namespace

void DrawMainMenu(Run& run) {
  if (run.MousePresent) HideMouse(run);
  run.con.ClearText();
  const bool colour = run.ColorMode != 0;
  RenderAt(run, 1, 1, ArtData(colour ? "mainmenu" : "mainmenu_mono"));
  // Without a mouse the bar names the arrow keys alone.
  if (!run.MousePresent) RenderColorText(run, ArtData(colour ? "mainmenu_nomouse" : "mainmenu_mono_nomouse"), 0, 0);
  if (run.MousePresent) ShowMouse(run);
}

void HighlightMenuItem(Run& run, int menuItem) {
  const std::string marker = run.ColorMode != 0 ? Block() : std::string(kSgrBrightWhite) + Block();
  for (int i = 0; i < 5; ++i) {
    run.con.Locate(6 + 2 * i, kEntryCol);
    RenderColorText(run, std::string(kSgrBlackOnGrey) + " " + std::string(MenuLabels[i]) + " ", 0, 0);
  }
  run.con.Locate(16, 38);
  RenderColorText(run, DoneMarksOff(), 0, 0);
  if (run.MousePresent) HideMouse(run);
  if (menuItem != kMenuDone) {
    run.con.Locate(menuItem + 5, kEntryCol);
    RenderColorText(run,
                    std::string(kSgrBlinkOnGrey) + marker + std::string(kSgrWhiteOnGreen) +
                        std::string(MenuLabels[(menuItem - 1) / 2]) + std::string(kSgrBlinkOnGrey) + marker + std::string(kSgrReset),
                    0, 0);
  } else {
    run.con.Locate(16, 38);
    RenderColorText(run, DoneMarksOn(marker), 0, 0);
  }
  if (run.MousePresent) ShowMouse(run);
}

void PressMenuItem(Run& run, int row, int col, std::string_view label) {
  if (run.ColorMode == 0) return;
  Console& con = run.con;
  if (run.MousePresent) HideMouse(run);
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
  if (run.MousePresent) ShowMouse(run);
  Pause(run, 1);
  con.SetColour(kWhite, kBlack);
}

void RunMainMenu(Run& run) {
  RunMainMenu(run, [](Run& r, int item) {
    if (auto screen = ScreenFor(item)) screen(r);
  });
}

void RunMainMenu(Run& run, const std::function<void(Run&, int)>& runScreen) {
  ReadWeekdayName(run);
  run.tones.SetBackground(true);
  StatusClockOff(run);  // UpdateStatusLine runs once a second while the clock is on
  run.MousePresent = InitMouse(run);
  if (run.MousePresent > 1) run.MousePresent = 1;
  if (run.MousePresent) HideMouse(run);
  if (run.TitleOff == 0) PlayWelcome(run);
  ReadConfig(run);
  if (run.TitleOff == 0) {
    RenderAt(run, 19, 1, std::string(kSgrBold) + std::string(64, ' '));
    run.con.Locate(19, 1);
  }

  int item = 1;
  for (;;) {
    ShowMenu(run, item);
    int scan = ChooseItem(run, item);
    if (item == kMenuDone || scan == kScanD || scan == kScanEsc) ExitSequence(run);

    StatusClockOff(run);
    PlaySoundEffect(run, 1);
    PressMenuItem(run, item + 5, kEntryCol, MenuLabels[(item - 1) / 2]);
    if (item == 3) ScreenWipe(run, 0);
    runScreen(run, item);
    run.ProtocolScreenActive = 0;
  }
}

}  // namespace tarn
