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

void StartUp(Session& session) {
  Console& con = session.pc.con;
  // Drives other than the doors' would read and write the wrong files.
  if (Status drives = session.pc.host.Files().DrivesRead(); !drives) {
    con.SetColour(kWhite, kBlack);
    con.ClearText();
    session.pc.host.Bell();
    WriteWrapped(con, drives.error().reason);
    EndProgram(1);
  }
  // Step 3: the installer returns only when TARNVIK is set.
  InstallIntoAutoexec(session.pc);
  auto tarnvik = session.pc.host.GetEnv("TARNVIK");

  // Step 4: the program directory is everything before TARNVIK.INI.
  const std::string dir = ProgramDirOf(*tarnvik);
  if (UpperAscii(*tarnvik).find("TARNVIK.INI") == std::string::npos) {
    con.SetColour(kWhite, kBlack);
    con.ClearText();
    WriteWrapped(con, "TARNVIK=" + *tarnvik, *tarnvik);  // the variable as set, controls shown, not obeyed
    WriteWrapped(con, "TARNVIK must hold the full path of TARNVIK.INI, for example C:\\TARNVIK\\TARNVIK.INI");
    EndProgram(1);
  }
  session.config.ProgramDir = dir;
  session.config.ConfigPath = session.config.ProgramDir + "TARNVIK.INI";

  // One TARNSET per TARNVIK.INI, the picked-door path included: a second one
  // would save over the first one's changes from its own stale copy.
  // The lock is never skipped: what keeps it from being taken ends the run.
  if (Status locked = LockConfig(session.config); !locked) {
    con.SetColour(kWhite, kBlack);
    con.ClearText();
    WriteWrapped(con, locked.error().reason);
    EndProgram(1);
  }

  // A FIFO or a device in place of one of the program's files would block
  // start-up or be read without end.
  if (std::string why = NonRegularConfigFile(session.config); !why.empty()) {
    session.pc.host.Bell();
    con.SetColour(kWhite, kBlack);
    con.ClearText();
    WriteWrapped(con, why);
    EndProgram(1);
  }

  // Steps 5 and 6: nothing runs without the door settings description file.
  con.ClearText();
  if (!session.pc.host.Files().Exists(session.config.ProgramDir + "TARNVIK.DAT")) {
    session.pc.host.Bell();
    const std::string file = session.config.ProgramDir + "TARNVIK.DAT";
    WriteWrapped(con, "Missing file: " + file, file);
    EndProgram(1);
  }

  // Step 7: the door list, before the command line is looked at. A list cut
  // short would hide doors whose settings the sysop then could not reach.
  if (Status doors = ReadDoorList(session.config); !doors) {
    session.pc.host.Bell();
    WriteWrapped(con, doors.error().reason, session.config.ProgramDir + "TARNVIK.DAT");
    EndProgram(1);
  }

  // Step 8: the options (the door list of step 7 is read before them).
  ApplyOptions(session, session.CommandLine);
  // NO_COLOR (any non-empty value) asks for what COLOR OFF gives.
  if (auto noColor = session.pc.host.GetEnv("NO_COLOR"); noColor && !noColor->empty()) session.pc.ColorMode = false;

  // Step 9: the title logo.
  if (!session.TitleOff) ShowTitleLogo(session.pc);

  // Step 10: the first-run marker suppresses the welcome, not the logo.
  if (session.pc.host.Files().Exists(session.config.ProgramDir + "TARNVIK.KEY")) session.TitleOff = true;

  // Step 11: the main menu ends the program itself.
  if (session.PickedDoor == 0) RunMainMenu(session);

  // Step 12: the picked door's settings; that path ends the program too.
  RunPickedDoor(session);
  EndProgram(0);
}

}  // namespace tarn
