// tarnset: the set-up program of the Tarnvik door family.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/run.h"
#include "app/startup.h"
#include "term/terminal_host.h"

namespace {

void PrintUsage() {
  std::printf(
      "usage: tarnset [SOUND OFF] [COLOR OFF] [TITLE OFF | TITLE ON] [PICK=n]\n"
      "\n"
      "Full-screen set-up of TARNVIK.INI, the configuration of the Tarnvik door family.\n"
      "Options are matched anywhere on the command line, in any case:\n"
      "  SOUND OFF   no sound effects\n"
      "  COLOR OFF   monochrome screens (NO_COLOR does the same)\n"
      "  TITLE OFF   no title logo and no welcome; TITLE ON shows them\n"
      "  PICK=n      open the settings of door n directly, then end\n"
      "\n"
      "Environment: TARNVIK (path of TARNVIK.INI), TARNVIK_DRIVE_X (host path of drive X),\n"
      "TARNVIK_AUDIO (off | wav:FILE), TARNVIK_CHARSET (cp437), TARNVIK_ESCDELAY (ms),\n"
      "TARNVIK_MOUSE (on | off), TARNVIK_BLINK (off), TARNVIK_LOG (file for library messages).\n"
      "  --help      this text\n"
      "  --version   the program's version\n");
}

}  // namespace

int main(int argc, char** argv) {
  // These two answer before start-up: a Linux user who types them must not
  // land in the installer.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("tarnset %s\n", TARNSET_VERSION);
      return 0;
    }
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      PrintUsage();
      return 0;
    }
  }
  // Every other argument is the DOS command line, untouched.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }

  int status = 0;
  try {
    tarn::TerminalHost host;
    tarn::Run run(host);
    run.CommandLine = commandLine;
    tarn::StartUp(run);
  } catch (const tarn::ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    // The host is gone by now, so the terminal is back to normal.
    std::fprintf(stderr, "tarnset: %s\n", e.what());
    status = 70;
  }
  return status;
}
