#include "screens/help.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/colours.h"
#include "dos/dosfs.h"
#include "pc/input.h"
#include "render/render.h"
#include "session/session.h"
#include "sound/sound_effects.h"

namespace tarn {
namespace {

// A message over the menu at row 14, column 17; it stays five seconds or
// until a key, then the menu redraws.
void Complain(Session& session, const std::string& text) {
  Console& con = session.pc.con;
  con.Locate(14, 17);
  PlaySoundEffect(session.sound, 11);
  if (!session.pc.ColorMode)
    con.SetColour(kBlack, kLightGrey);
  else
    con.SetColour(kWhite, kRed);
  con.Write(text);
  con.Put(13);
  Pause(session.pc, 5);
  PlaySoundEffect(session.sound, 1);
}

// The directory of the running program's own binary, so an installed
// TARNSET started by its full path finds the viewer installed beside it.
std::string OwnDirectory() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

}  // namespace

void ShowHelp(Session& session) {
  DosFs& files = session.pc.host.Files();
  const std::string helpFile = session.config.ProgramDir + "TARNVIK.HLP";
  auto hostPath = files.HostPath(helpFile);
  // Only a regular file is the help text: a directory or a device of that
  // name would only give the viewer something it cannot show.
  if (!hostPath || !files.Exists(helpFile) || !files.NonRegularKind(helpFile).empty()) {
    Complain(session, "       Sorry! Can't Locate File: TARNVIK.HLP     ");
    return;
  }
  if (session.pc.MousePresent) HideMouse(session.pc);
  session.pc.con.SetColour(kYellow, kBlack);
  RenderColorText(session.pc, kSgrBrightYellow, 0, 0);
  // The viewer is started directly, never through a shell: the program
  // directory comes from the environment and may hold any characters.
  std::string viewer = session.pc.host.FindProgram("TVKLIST");
  if (viewer.empty()) {
    std::string own = OwnDirectory();
    if (!own.empty()) viewer = session.pc.host.FindProgram(own + "/TVKLIST");
  }
  if (viewer.empty()) {
    Complain(session, "   Sorry! Can't Find The Help Viewer: TVKLIST    ");
    return;
  }
  // COLOR OFF reaches the viewer the way any program is asked for no colour.
  std::vector<std::string> env;
  if (!session.pc.ColorMode) env.push_back("NO_COLOR=1");
  if (session.pc.host.RunProgram(viewer, {*hostPath}, env) < 0)
    Complain(session, "   Sorry! Can't Start The Help Viewer: TVKLIST   ");
}

}  // namespace tarn
