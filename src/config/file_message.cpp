/*
 * Puts file problems on the bottom rows of the console, either for a short pause, until they are
 * acknowledged, or as the program's last words. ShowReadResult and ShowSaveResult choose between
 * these from the outcome they are given, and every message is painted by DrawFileMessage.
 * ShowFileMessage leaves its rows painted, while HoldFileMessage puts back what it covered.
 */
#include "config/file_message.h"

#include <string>

#include "config/config_file.h"
#include "console/colours.h"
#include "console/word_wrap.h"
#include "dos/dosfs.h"
#include "pc/input.h"
#include "pc/pc.h"
#include "sound/sound.h"

namespace tarn {

namespace {

constexpr size_t kWidth = kCols - 2;  // a blank either side

void FillRow(Pc& pc, int row, std::string_view text, uint8_t attr) {
  // One blank and at most 78 characters fill 79 columns, so the padding gives the right-hand blank
  // and also wipes whatever the row held.
  std::string line = " ";
  line.append(text.substr(0, kWidth));
  line.resize(kCols, ' ');
  for (int c = 1; c <= kCols; ++c) pc.con.SetCell(row, c, static_cast<uint8_t>(line[c - 1]), attr);
}

}  // namespace

void DrawFileMessage(Pc& pc, std::string_view text, std::string_view path) {
  const uint8_t attr = pc.ColorMode ? MakeAttr(15, 4) : MakeAttr(0, 7);
  if (text.size() <= kWidth) {
    FillRow(pc, 24, text, attr);
  } else {
    // Two rows, broken between words and never inside the path.
    std::string first = BreakBetweenWords(text, kWidth, path).front();
    // The second row starts where the first row's text ends in the original; if that text is not
    // found there as it stands, its length alone sets the cut.
    size_t at = text.find(first);
    std::string_view rest = text.substr(at == std::string_view::npos ? first.size() : at + first.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    FillRow(pc, 23, first, attr);
    FillRow(pc, 24, rest, attr);
  }
}

void ShowFileMessage(Pc& pc, const Sound& sound, std::string_view text, std::string_view path) {
  DrawFileMessage(pc, text, path);
  if (!sound.SoundOff) pc.host.Bell();
  Pause(pc, 3);
  // The key only dismissed the message; it must not act on the next screen.
  if (pc.host.KeyWaiting()) pc.host.ReadKey();
}

void ShowReadResult(Pc& pc, const Sound& sound, const ConfigRead& read) {
  for (const FileNote& note : read.notes) ShowFileMessage(pc, sound, note.text, note.path);
  if (read.fatal.empty()) return;
  // The reason alone on the screen and the cursor below it, so the terminal
  // keeps it after the program is gone.
  pc.con.SetColour(kLightGrey, kBlack);
  // ClearText fills rows 1-24 with the current colour, so SetColour has to come first.
  pc.con.ClearText();
  DrawFileMessage(pc, read.fatal);
  pc.con.Locate(kRows, 1);
  EndProgram(1);
}

void HoldFileMessage(Pc& pc, const Sound& sound, std::string_view text, std::string_view path) {
  // Copied before anything is drawn, since rows 23 and 24 are restored from it at the end.
  const Console before = pc.con;
  // The click that asked for what failed must not dismiss its failure.
  if (pc.MousePresent) {
    WaitButtonsUp(pc);
    for (int button = 0; button < 3; ++button) (void)pc.host.MousePresses(button);
  }
  DrawFileMessage(pc, text, path);
  if (!sound.SoundOff) pc.host.Bell();
  for (;;) {
    InputEvent ev;
    PollInput(pc, ev, pc.MousePresent);
    // Either code is enough, so a key that gives a scan code but no character also ends the wait.
    if (ev.ascii || ev.scan) break;
    if (pc.MousePresent && (ev.left || ev.middle || ev.right)) {
      WaitButtonsUp(pc);
      break;
    }
  }
  for (int row = 23; row <= 24; ++row)
    for (int c = 1; c <= kCols; ++c) {
      const Cell& was = before.At(row, c);
      // SetCell bumps the console's version on each call, so cells that already match are left
      // alone, such as row 23 after a one-row message.
      if (pc.con.At(row, c) != was) pc.con.SetCell(row, c, was.ch, was.attr);
    }
}

bool ShowSaveResult(Pc& pc, const Sound& sound, const ConfigSave& save) {
  std::string message = save.Message();
  // A failed save is held even if its message is empty; a successful one shows something only when
  // there is text.
  if (!save.saved) HoldFileMessage(pc, sound, message);
  else if (!message.empty()) ShowFileMessage(pc, sound, message);
  return save.saved;
}

std::string CannotRead(const std::string& path, int error) {
  return path + " cannot be read (" + DosErrorText(error) + ")";
}

const char* DosErrorText(int error) {
  switch (error) {
    case kDosFileNotFound: return "file not found";
    case kDosPathNotFound: return "path not found";
    case kDosAccessDenied: return "access denied";
    case kDosWriteProtect: return "write-protected";
    case kDosNotReady: return "drive not ready";
    case kDosWriteFault: return "write fault";
    case kDosReadFault: return "read fault";
    case kDosDiskFull: return "disk full";
    default: return "file error";
  }
}

}  // namespace tarn
