#include "screens/help.h"

#include <string>

#include "app/run.h"
#include "console/colours.h"
#include "console/input.h"
#include "dos/dosfs.h"
#include "media/sound_effects.h"
#include "render/render.h"

namespace tarn {
namespace {

// A message over the menu at row 14, column 17; it stays five seconds or
// until a key, then the menu redraws.
void Complain(Run& run, const std::string& text) {
  Console& con = run.con;
  con.Locate(14, 17);
  PlaySoundEffect(run, 11);
  if (run.ColorMode == 0)
    con.SetColour(kBlack, kLightGrey);
  else
    con.SetColour(kWhite, kRed);
  con.Write(text);
  con.Put(13);
  Pause(run, 5);
  PlaySoundEffect(run, 1);
}

}  // namespace

void ShowHelp(Run& run) {
  DosFs& files = run.host.Files();
  const std::string helpFile = run.ProgramDir + "TARNVIK.HLP";
  auto hostPath = files.HostPath(helpFile);
  if (!hostPath || !files.Exists(helpFile)) {
    Complain(run, "       Sorry! Can't Locate File: TARNVIK.HLP     ");
    return;
  }
  if (run.MousePresent) HideMouse(run);
  run.con.SetColour(kYellow, kBlack);
  RenderColorText(run, kSgrBrightYellow, 0, 0);
  // The viewer is started directly, never through a shell: the program
  // directory comes from the environment and may hold any characters.
  std::string viewer = run.host.FindProgram("TVKLIST");
  if (viewer.empty()) {
    Complain(run, "   Sorry! Can't Find The Help Viewer: TVKLIST    ");
    return;
  }
  if (run.host.RunProgram(viewer, {*hostPath}) < 0)
    Complain(run, "   Sorry! Can't Start The Help Viewer: TVKLIST   ");
}

}  // namespace tarn
