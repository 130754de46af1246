// TVKLIST: shows one CP437 text file (this program's colour codes and ANSI
// colours) full-screen: arrows, Page Up/Down, Home/End and the wheel scroll,
// '/' finds, Escape or q leaves. TARNSET runs it on TARNVIK.HLP.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/run.h"
#include "console/input.h"
#include "dos/dosfs.h"
#include "term/terminal_host.h"
#include "viewer/text_viewer.h"

namespace {

std::optional<std::string> Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string WorkingDir() {
  std::string buf(4096, '\0');
  if (!getcwd(buf.data(), buf.size())) return "/";
  return buf.c_str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::printf("usage: TVKLIST FILE\n"
                "Shows a text file: Up/Down, Page Up/Down, Home/End and the mouse wheel scroll,\n"
                "/ finds, n finds again, Esc or q quits. FILE may be a DOS path (C:\\TARNVIK\\TARNVIK.HLP).\n");
    return 0;
  }
  if (argc == 2 && !std::strcmp(argv[1], "--version")) {
    std::printf("TVKLIST %s\n", TARNSET_VERSION);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: TVKLIST FILE\n");
    return 2;
  }

  // The file is read before the terminal is taken, so a failure is a plain
  // message on the normal screen.
  const std::string arg = argv[1];
  tarn::DosFs files(Env, WorkingDir());
  std::string path = files.HostPath(arg).value_or(arg);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "TVKLIST: cannot open %s: %s\n", arg.c_str(), std::strerror(errno));
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "TVKLIST: cannot read %s\n", arg.c_str());
    return 1;
  }
  std::string name = arg.substr(arg.find_last_of("/\\:") + 1);

  int status = 0;
  try {
    tarn::TerminalHost host;
    host.wheelAsArrowKeys = true;
    host.keepBottomRow = true;  // its bar and search prompt live on row 25
    tarn::Run run(host);
    if (auto noColor = Env("NO_COLOR"); noColor && !noColor->empty()) run.ColorMode = 0;
    tarn::InitMouse(run);  // reporting on, for the wheel; the pointer stays hidden
    tarn::RunTextViewer(run, name, bytes);
    // Leave a clean screen behind, not the last page.
    run.con.SetColour(7, 0);
    run.con.ClearText();
    for (int c = 1; c <= tarn::kCols; ++c) run.con.SetCell(25, c, ' ', 0x07);
    run.con.Locate(1, 1, 1);
  } catch (const tarn::ProgramExit& e) {
    status = e.status;
  }
  return status;
}
