#include "app/startup.h"

#include "base/leading_number.h"
#include "config/config_file.h"
#include "config/config_lock.h"
#include "config/door_file.h"
#include "console/colours.h"
#include "console/word_wrap.h"
#include "dos/dos_names.h"
#include "dos/dosfs.h"
#include "install/installer.h"
#include "media/title.h"
#include "pc/input.h"
#include "render/render.h"
#include "screens/door_menu.h"
#include "screens/main_menu.h"
#include "session/session.h"

namespace tarn {
namespace {

// The number after "PICK=": no sign; a 16-bit value.
int PickNumber(const std::string& line, size_t pos) {
  return static_cast<int>(LeadingNumber(std::string_view(line).substr(pos), {.sign = false, .limit = 32767}));
}

}  // namespace

void ApplyOptions(Session& session, const std::string& commandLine) {
  size_t lead = commandLine.find_first_not_of(' ');
  std::string line = UpperAscii(lead == std::string::npos ? std::string() : commandLine.substr(lead));
  session.pc.ColorMode = true;
  if (line.find("SOUND OFF") != std::string::npos) session.sound.SoundOff = true;
  if (line.find("COLOR OFF") != std::string::npos) session.pc.ColorMode = false;
  if (line.find("TITLE OFF") != std::string::npos) session.TitleOff = true;
  if (line.find("TITLE ON") != std::string::npos) session.TitleOff = false;
  size_t pick = line.find("PICK=");
  if (pick != std::string::npos) {
    session.PickedDoor = PickNumber(line, pick + 5);
    if (session.PickedDoor > 20) session.DoorPageBase = 20;
  }
}

namespace {

// Start-up cannot go on: the reason alone on the screen, white on black, a
// beep where a drive or file is at fault, status 1. `whole` stays on one row.
[[noreturn]] void EndStartUp(Session& session, bool beep, std::string_view reason, std::string_view whole = {}) {
  Console& con = session.pc.con;
  con.SetColour(kWhite, kBlack);
  con.ClearText();
  if (beep) session.pc.host.Bell();
  WriteWrapped(con, reason, whole);
  EndProgram(1);
}

// The installer returns only when TARNVIK is set (else it ends the program
// itself); the program directory is everything before TARNVIK.INI.
void FindProgramDir(Session& session) {
  InstallIntoAutoexec(session.pc);
  auto tarnvik = session.pc.host.GetEnv("TARNVIK");
  const std::string dir = ProgramDirOf(*tarnvik);
  if (UpperAscii(*tarnvik).find("TARNVIK.INI") == std::string::npos) {
    Console& con = session.pc.con;
    con.SetColour(kWhite, kBlack);
    con.ClearText();
    WriteWrapped(con, "TARNVIK=" + *tarnvik, *tarnvik);  // the variable as set, controls shown, not obeyed
    WriteWrapped(con, "TARNVIK must hold the full path of TARNVIK.INI, for example C:\\TARNVIK\\TARNVIK.INI");
    EndProgram(1);
  }
  session.config.ProgramDir = dir;
  session.config.ConfigPath = session.config.ProgramDir + "TARNVIK.INI";
}

// What every later step needs of the program directory: TARNVIK.INI locked
// for this run, the files all plain files, TARNVIK.DAT there and its door
// list read. The screen is left cleared.
void OpenProgramFiles(Session& session) {
  // One TARNSET per TARNVIK.INI, the picked-door path included: a second one
  // would save over the first one's changes from its own stale copy.
  // The lock is never skipped: what keeps it from being taken ends the run.
  if (Status locked = LockConfig(session.config); !locked) EndStartUp(session, false, locked.error().reason);

  // A FIFO or a device in place of one of the program's files would block
  // start-up or be read without end.
  if (std::string why = NonRegularConfigFile(session.config); !why.empty()) EndStartUp(session, true, why);

  // Nothing runs, and no configuration is read or written, without the door
  // settings description file.
  session.pc.con.ClearText();
  const std::string doorFile = session.config.ProgramDir + "TARNVIK.DAT";
  if (!session.pc.host.Files().Exists(doorFile)) EndStartUp(session, true, "Missing file: " + doorFile, doorFile);

  // The door list, before the command line is looked at. A list cut
  // short would hide doors whose settings the sysop then could not reach.
  if (Status doors = ReadDoorList(session.config); !doors) EndStartUp(session, true, doors.error().reason, doorFile);
}

}  // namespace

void StartUp(Session& session) {
  // Drives other than the doors' would read and write the wrong files.
  if (Status drives = session.pc.host.Files().DrivesRead(); !drives) EndStartUp(session, true, drives.error().reason);
  FindProgramDir(session);
  OpenProgramFiles(session);

  // The options only once the door list is read.
  ApplyOptions(session, session.CommandLine);
  // NO_COLOR (any non-empty value) asks for what COLOR OFF gives.
  if (auto noColor = session.pc.host.GetEnv("NO_COLOR"); noColor && !noColor->empty()) session.pc.ColorMode = false;

  // The title logo unless TITLE OFF (TITLE ON winning).
  if (!session.TitleOff) ShowTitleLogo(session.pc);

  // After the logo: the first-run marker suppresses the welcome, not the logo.
  if (session.pc.host.Files().Exists(session.config.ProgramDir + "TARNVIK.KEY")) session.TitleOff = true;

  // Without PICK= the main menu runs the rest and ends the program itself.
  if (session.PickedDoor == 0) RunMainMenu(session);

  // The picked door's settings alone; that path ends the program too.
  RunPickedDoor(session);
  EndProgram(0);
}

}  // namespace tarn
