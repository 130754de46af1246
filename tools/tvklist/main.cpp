// TVKLIST: shows any text file on the whole terminal as it is written (ANSI
// colours in colour, every other byte as its CP437 glyph): arrows, Page
// Up/Down, Home/End and the wheel scroll, Left/Right scroll long lines
// sideways, w folds them, '/' finds, Escape or q leaves. TARNSET runs it on
// TARNVIK.HLP.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dosfs.h"
#include "pc/input.h"
#include "pc/pc.h"
#include "term/term_settings.h"
#include "term/terminal_host.h"
#include "viewer/byte_source.h"
#include "viewer/text_viewer.h"

namespace {

// A name for a message on the terminal: its control bytes must not act there.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += (c < 32 || c == 127) ? '?' : static_cast<char>(c);
  return out;
}

constexpr const char* kUsage = "usage: TVKLIST [--] FILE\n";

struct Arguments {
  std::vector<std::string> named;
  bool help = false, version = false;
};

// Options as tarnset takes them: --help (-h) and --version; "--" ends the
// options, for a file whose name starts with a dash; any other dashed word
// is refused (nullopt, said on standard error) before anything else.
std::optional<Arguments> ReadArguments(int argc, char** argv) {
  Arguments args;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a.size() > 1 && a[0] == '-') {
      if (a == "--help" || a == "-h") {
        args.help = true;
      } else if (a == "--version") {
        args.version = true;
      } else {
        std::fprintf(stderr, "TVKLIST: unknown option %s\n%s", Printable(a).c_str(), kUsage);
        return std::nullopt;
      }
    } else {
      args.named.push_back(a);
    }
  }
  return args;
}

void PrintHelp() {
  std::printf(
      "%s"
      "Shows a text file on the whole terminal as it is written, ANSI colours in\n"
      "colour and every other byte as its code page 437 glyph; tabs stop at every\n"
      "8th column; other escape sequences of BBS screens are left out.\n"
      "  Up/Down, Page Up/Down, Space, Home/End, the mouse wheel   scroll\n"
      "  Left/Right                    scroll long lines sideways (Home: column 1)\n"
      "  w                             fold long lines onto the rows below, or not\n"
      "  /                             find a text (either case), n finds it again\n"
      "  Esc or q                      quit\n"
      "FILE may be a host path or a DOS path (C:\\TARNVIK\\TARNVIK.HLP).\n"
      "NO_COLOR set to a value that is not empty shows it in monochrome.\n"
      "Exit status: 0 shown, 1 the file cannot be shown, 2 wrong arguments.\n",
      kUsage);
}

// The file `arg` names in the viewer; the exit status. The file is opened
// before the terminal is taken, so a failure is a plain message on the
// normal screen.
int ShowFile(const std::string& arg) {
  tarn::DosFs files(tarn::ProcessEnv, tarn::ProcessWorkingDir());
  std::string path = files.HostPath(arg).value_or(arg);
  auto source = tarn::FileSource::Open(path);
  if (!source) {
    std::fprintf(stderr, "TVKLIST: cannot open %s: %s\n", Printable(arg).c_str(), source.error().reason.c_str());
    return 1;
  }
  std::string name = arg.substr(arg.find_last_of("/\\:") + 1);

  int status = 0;
  try {
    tarn::TerminalHost host({&files, nullptr});  // silent: a viewer plays nothing
    host.wheelAsArrowKeys = true;
    tarn::Pc pc(host);
    if (auto noColor = tarn::ProcessEnv("NO_COLOR"); noColor && !noColor->empty()) pc.ColorMode = false;
    tarn::InitMouse(pc);  // reporting on, for the wheel; the pointer stays hidden
    // Read a block at a time as the screen needs it: the first screen of any
    // file comes at once, and a file another program grows or cuts short
    // meanwhile is followed, never the end of the viewer.
    tarn::ViewerText text(**source);
    tarn::RunTextViewer(pc, name, text);
  } catch (const tarn::ProgramExit& e) {
    status = e.status;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Arguments> args = ReadArguments(argc, argv);
  if (!args) return 2;
  if (args->help) {
    PrintHelp();
    return 0;
  }
  if (args->version) {
    std::printf("TVKLIST %s\n", TARNSET_VERSION);
    return 0;
  }
  if (args->named.size() != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return ShowFile(args->named[0]);
}
