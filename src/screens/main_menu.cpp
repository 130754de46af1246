#include "screens/main_menu.h"

#include <string>

#include "app/run.h"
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
  StatusClockOn(run.pc);
  ScreenWipe(run.pc, 0);
  DrawMainMenu(run);
  item = 1;
  if (run.pc.MousePresent) {
    ShowMouse(run.pc);
    MoveMouse(run.pc, 23, 40);
  }
  HighlightMenuItem(run, item);
  if (run.pc.MousePresent) ShowMouse(run.pc);
}

// Waits for a choice; returns the scan code of the key that ended the wait
// (0 for a mouse button).
int ChooseItem(Run& run, int& item) {
  InputEvent ev;
  MouseState ms;
  for (;;) {
    PollInput(run.pc, ev, run.pc.MousePresent);
    if (run.pc.MousePresent) {
      ReadMousePosition(run.pc, ms);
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
    if (ev.ascii == 13 || ev.scan == kScanD || ev.scan == kScanEsc || ButtonHeld(run.pc))
      return ev.scan;
  }
}

[[noreturn]] void ExitSequence(Run& run) {
  Console& con = run.pc.con;
  HideMouse(run.pc);
  PlaySoundEffect(run.sound, 1);
  PressDoneButton(run.pc, run.sound, 16, 39);
  con.Locate(18, 18);
  SetEditColour(run.pc);
  RenderColorText(run.pc, "          Thank You For Using Tarnvik!        ", 0, 0);
  StatusClockOff(run.pc);
  Pause(run.pc, 3);
  PlaySoundEffect(run.sound, 8);
  ScreenWipe(run.pc, 0);
  con.Locate(1, 1);
  RenderColorText(run.pc, kSgrBold, 0, 0);
  con.SetColour(kWhite, kBlack);
  if (run.pc.MousePresent) HideMouse(run.pc);
  con.ClearText();
  EndProgram(0);
}

}  // namespace

void DrawMainMenu(Run& run) {
  if (run.pc.MousePresent) HideMouse(run.pc);
  run.pc.con.ClearText();
  const bool colour = run.pc.ColorMode;
  RenderAt(run.pc, 1, 1, ArtData(colour ? "mainmenu" : "mainmenu_mono"));
  // Without a mouse the bar names the arrow keys alone.
  if (!run.pc.MousePresent) RenderColorText(run.pc, ArtData(colour ? "mainmenu_nomouse" : "mainmenu_mono_nomouse"), 0, 0);
  if (run.pc.MousePresent) ShowMouse(run.pc);
}

void HighlightMenuItem(Run& run, int menuItem) {
  const std::string marker = run.pc.ColorMode ? Block() : std::string(kSgrBrightWhite) + Block();
  for (int i = 0; i < 5; ++i) {
    run.pc.con.Locate(6 + 2 * i, kEntryCol);
    RenderColorText(run.pc, std::string(kSgrBlackOnGrey) + " " + std::string(MenuLabels[i]) + " ", 0, 0);
  }
  run.pc.con.Locate(16, 38);
  RenderColorText(run.pc, DoneMarksOff(), 0, 0);
  if (run.pc.MousePresent) HideMouse(run.pc);
  if (menuItem != kMenuDone) {
    run.pc.con.Locate(menuItem + 5, kEntryCol);
    RenderColorText(run.pc,
                    std::string(kSgrBlinkOnGrey) + marker + std::string(kSgrWhiteOnGreen) +
                        std::string(MenuLabels[(menuItem - 1) / 2]) + std::string(kSgrBlinkOnGrey) + marker + std::string(kSgrReset),
                    0, 0);
  } else {
    run.pc.con.Locate(16, 38);
    RenderColorText(run.pc, DoneMarksOn(marker), 0, 0);
  }
  if (run.pc.MousePresent) ShowMouse(run.pc);
}

void PressMenuItem(Run& run, int row, int col, std::string_view label) {
  if (!run.pc.ColorMode) return;
  Console& con = run.pc.con;
  if (run.pc.MousePresent) HideMouse(run.pc);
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
  if (run.pc.MousePresent) ShowMouse(run.pc);
  Pause(run.pc, 1);
  con.SetColour(kWhite, kBlack);
}

void RunMainMenu(Run& run) {
  RunMainMenu(run, [](Run& r, int item) {
    if (auto screen = ScreenFor(item)) screen(r);
  });
}

void RunMainMenu(Run& run, const std::function<void(Run&, int)>& runScreen) {
  ReadWeekdayName(run.pc);
  run.sound.tones.SetBackground(true);
  StatusClockOff(run.pc);  // UpdateStatusLine runs once a second while the clock is on
  run.pc.MousePresent = InitMouse(run.pc) > 0;
  if (run.pc.MousePresent) HideMouse(run.pc);
  if (run.TitleOff == 0) PlayWelcome(run.pc, run.sound);
  ShowReadResult(run.pc, run.sound, ReadConfig(run.config));
  if (run.TitleOff == 0) {
    RenderAt(run.pc, 19, 1, std::string(kSgrBold) + std::string(64, ' '));
    run.pc.con.Locate(19, 1);
  }

  int item = 1;
  for (;;) {
    ShowMenu(run, item);
    int scan = ChooseItem(run, item);
    if (item == kMenuDone || scan == kScanD || scan == kScanEsc) ExitSequence(run);

    StatusClockOff(run.pc);
    PlaySoundEffect(run.sound, 1);
    PressMenuItem(run, item + 5, kEntryCol, MenuLabels[(item - 1) / 2]);
    if (item == 3) ScreenWipe(run.pc, 0);
    runScreen(run, item);
  }
}

}  // namespace tarn
