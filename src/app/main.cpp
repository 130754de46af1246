// tarnset: the set-up program of the Tarnvik door family.
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "audio/audio_out.h"
#include "cli/batch.h"
#include "cli/options.h"
#include "disc/disc_drives.h"
#include "dos/dosfs.h"
#include "session/session.h"
#include "term/term_settings.h"
#include "term/terminal_host.h"

int main(int argc, char** argv) {
  tarn::UseDiscDrives();  // CD-ROM drives and labels, for the screens and the verbs alike
  std::vector<std::string> args(argv + 1, argv + argc);
  tarn::CommandLineOptions opt = tarn::ParseCommandLine(args);
  // Our own options answer before start-up: a Linux user who types one must
  // not land in the installer.
  if (!opt.error.empty()) {
    std::fprintf(stderr, "tarnset: %s\n%s", opt.error.c_str(), tarn::UsageText());
    return 2;
  }
  switch (opt.verb) {
    case tarn::Verb::Version:
      return tarn::WriteStdout(std::string("tarnset ") + TARNSET_VERSION + "\n") ? 0 : 2;
    case tarn::Verb::Help:
      return tarn::WriteStdout(tarn::UsageText()) ? 0 : 2;
    case tarn::Verb::Check:
      return tarn::RunCheck(opt.checkFile);
    case tarn::Verb::Export:
      return tarn::RunExport();
    case tarn::Verb::Import:
      return tarn::RunImport(opt.importFrom, opt.dryRun);
    case tarn::Verb::Screens:
      break;
  }

  int status = 0;
  // Why sound that was asked for stayed silent: said once, below the last
  // screen when the program ends, where it disturbs none of the screens.
  std::string audioNote;
  try {
    tarn::DosFs files(tarn::ProcessEnv, tarn::ProcessWorkingDir());
    tarn::TerminalHost host({&files, [&audioNote](std::function<double()> clock) {
                               return tarn::OpenAudioOut(tarn::ProcessEnv, std::move(clock),
                                                         [&audioNote](const std::string& s) { audioNote = s; });
                             }});
    tarn::Session session(host);
    session.CommandLine = opt.dosLine;
    tarn::StartUp(session);
  } catch (const tarn::ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    // The host is gone by now, so the terminal is back to normal.
    std::fprintf(stderr, "tarnset: %s\n", e.what());
    status = 70;
  }
  if (!audioNote.empty()) std::fprintf(stderr, "tarnset: %s\n", audioNote.c_str());
  return status;
}
