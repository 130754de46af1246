// TVKLIST: shows any text file full-screen as it is written (ANSI colours in
// colour, every other byte as its CP437 glyph): arrows, Page Up/Down,
// Home/End and the wheel scroll, Left/Right scroll long lines sideways, '/'
// finds, Escape or q leaves. TARNSET runs it on TARNVIK.HLP.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/unique_fd.h"
#include "dos/dosfs.h"
#include "pc/input.h"
#include "pc/pc.h"
#include "term/term_settings.h"
#include "term/terminal_host.h"
#include "viewer/text_viewer.h"

namespace {

// A name for a message on the terminal: its control bytes must not act there.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += (c < 32 || c == 127) ? '?' : static_cast<char>(c);
  return out;
}

// The file's bytes: read whole, or mapped when it is very large.
class FileBytes {
 public:
  static constexpr off_t kReadWholeUpTo = 64 << 20;
  ~FileBytes() {
    if (map_) munmap(map_, size_);
  }
  // A failure's reason is the one message.
  tarn::Status Open(const std::string& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    tarn::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return Fail(errno);
    return Load(fd.get());  // only read: nothing a close could lose
  }
  std::string_view View() const {
    return map_ ? std::string_view(static_cast<const char*>(map_), size_) : std::string_view(read_);
  }

 private:
  static tarn::IoError Fail(int err) { return tarn::Failure(err, std::strerror(err)); }
  static tarn::IoError NotAFile(const char* why) { return tarn::Failure(EINVAL, why); }

  tarn::Status Load(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return Fail(errno);
    if (S_ISDIR(st.st_mode)) return NotAFile("it is a directory");
    if (S_ISFIFO(st.st_mode)) return NotAFile("it is a pipe (FIFO), not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return NotAFile("it is a device, not a file");
    if (S_ISSOCK(st.st_mode)) return NotAFile("it is a socket, not a file");
    if (!S_ISREG(st.st_mode)) return NotAFile("it is not a regular file");
    // A file read whole cannot be pulled from under the viewer (a mapped one
    // that another program truncates would end it); only a very large one,
    // which would cost its size in memory, is mapped.
    if (st.st_size > kReadWholeUpTo) {
      size_ = static_cast<size_t>(st.st_size);
      void* m = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (m != MAP_FAILED) {
        map_ = m;
        return {};
      }
      size_ = 0;
    }
    if (st.st_size > 0) read_.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail(errno);
      if (n == 0) return {};
      read_.append(buf, static_cast<size_t>(n));
    }
  }

  void* map_ = nullptr;
  size_t size_ = 0;
  std::string read_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::printf("usage: TVKLIST FILE\n"
                "Shows a text file as it is written, ANSI colours in colour and every other\n"
                "byte as its code page 437 glyph; tabs stop at every 8th column.\n"
                "  Up/Down, Page Up/Down, Space, Home/End, the mouse wheel   scroll\n"
                "  Left/Right                    scroll long lines sideways (Home: column 1)\n"
                "  /                             find a text (either case), n finds it again\n"
                "  Esc or q                      quit\n"
                "FILE may be a host path or a DOS path (C:\\TARNVIK\\TARNVIK.HLP).\n"
                "NO_COLOR set to a value that is not empty shows it in monochrome.\n"
                "Exit status: 0 shown, 1 the file cannot be shown, 2 wrong arguments.\n");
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

  // The file is opened before the terminal is taken, so a failure is a
  // plain message on the normal screen.
  const std::string arg = argv[1];
  tarn::DosFs files(tarn::ProcessEnv, tarn::ProcessWorkingDir());
  std::string path = files.HostPath(arg).value_or(arg);
  FileBytes bytes;
  if (tarn::Status opened = bytes.Open(path); !opened) {
    std::fprintf(stderr, "TVKLIST: cannot open %s: %s\n", Printable(arg).c_str(), opened.error().reason.c_str());
    return 1;
  }
  std::string name = arg.substr(arg.find_last_of("/\\:") + 1);

  int status = 0;
  try {
    tarn::TerminalHost host({&files, nullptr});  // silent: a viewer plays nothing
    host.wheelAsArrowKeys = true;
    host.keepBottomRow = true;  // its bar and search prompt live on row 25
    tarn::Pc pc(host);
    if (auto noColor = tarn::ProcessEnv("NO_COLOR"); noColor && !noColor->empty()) pc.ColorMode = false;
    tarn::InitMouse(pc);  // reporting on, for the wheel; the pointer stays hidden
    tarn::RunTextViewer(pc, name, bytes.View(), [&host] { return host.ShownRows(); });
    // Leave a clean screen behind, not the last page.
    pc.con.SetColour(7, 0);
    pc.con.ClearText();
    for (int c = 1; c <= tarn::kCols; ++c) pc.con.SetCell(25, c, ' ', 0x07);
    pc.con.Locate(1, 1, 1);
  } catch (const tarn::ProgramExit& e) {
    status = e.status;
  }
  return status;
}
