#include "dos/dosbox_conf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unique_fd.h"
#include "dos/dos_names.h"
#include "dos/drive_map.h"

namespace tarn {

namespace {

// A DOSBox configuration is a few dozen kilobytes; anything this large is
// another file named by mistake.
constexpr off_t kMaxConfigBytes = 1 << 20;

std::string_view Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The words of a command line as the DOSBox shell splits them: blanks
// separate, double quotes group (and are dropped), a redirection ends it.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, have = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
      continue;
    }
    if (!quoted && (c == '>' || c == '<' || c == '|')) break;
    if (!quoted && (c == ' ' || c == '\t')) {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
      continue;
    }
    cur += c;
    have = true;
  }
  if (have) out.push_back(cur);
  return out;
}

// Options of mount and imgmount that take a value; any other option is a flag.
bool TakesValue(const std::string& option) {
  static const char* const kValued[] = {"-t", "-fs", "-size", "-label", "-freesize", "-usecd", "-ide"};
  for (const char* v : kValued)
    if (EqualsNoCase(option, v)) return true;
  return false;
}

struct Command {
  std::string name;  // "MOUNT", "IMGMOUNT", ...
  std::vector<std::pair<std::string, std::string>> options;  // lower-case name, value
  std::vector<std::string> args;
  std::optional<std::string> Option(const char* name) const {
    for (const auto& [n, v] : options)
      if (n == name) return v;
    return std::nullopt;
  }
};

Command ParseCommand(std::string_view line) {
  Command c;
  std::vector<std::string> words = Words(line);
  if (words.empty()) return c;
  std::string name = UpperAscii(words[0]);
  if (!name.empty() && name[0] == '@') name.erase(0, 1);  // @ only hides the echo
  if (name.size() > 3 && name[1] == ':' && name[2] == '\\') name.erase(0, 3);  // Z:\MOUNT
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".COM") == 0) name.resize(name.size() - 4);
  c.name = name;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() > 1 && w[0] == '-') {
      std::string value;
      if (TakesValue(w) && i + 1 < words.size()) value = words[++i];
      c.options.emplace_back(LowerAscii(w), value);
    } else {
      c.args.push_back(w);
    }
  }
  return c;
}

// "c" or "c:" as DOSBox takes a drive letter; 0 for anything else.
char DriveLetter(const std::string& arg) {
  if (arg.empty() || arg.size() > 2 || (arg.size() == 2 && arg[1] != ':')) return 0;
  char l = UpperAscii(arg.substr(0, 1))[0];
  return l >= 'A' && l <= 'Z' ? l : 0;
}

std::string HostPathOf(const std::string& given, const std::string& baseDir, const std::string& home) {
  std::string p = given;
  if (p == "~" || p.rfind("~/", 0) == 0) p = home + p.substr(1);
  return JoinHost(HostComponents(p, baseDir));
}

}  // namespace

std::vector<EmulatorMount> ParseDosboxConfig(std::string_view text, const std::string& baseDir,
                                             const std::string& home) {
  std::vector<EmulatorMount> out;
  bool inAutoexec = false;
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      inAutoexec = close != std::string_view::npos && EqualsNoCase(Trim(line.substr(1, close - 1)), "autoexec");
      continue;
    }
    if (!inAutoexec) continue;
    Command cmd = ParseCommand(line);
    if (cmd.name != "MOUNT" && cmd.name != "IMGMOUNT") continue;
    std::string type = LowerAscii(cmd.Option("-t").value_or(""));
    if (cmd.Option("-u")) {  // unmount: the letter is free again
      char l = cmd.args.empty() ? 0 : DriveLetter(cmd.args[0]);
      std::erase_if(out, [l](const EmulatorMount& m) { return m.letter == l; });
      continue;
    }
    if (cmd.args.size() < 2) continue;
    EmulatorMount m;
    m.letter = DriveLetter(cmd.args[0]);
    m.line = lineNo;
    if (!m.letter) continue;  // BIOS disk numbers and the like
    if (cmd.name == "MOUNT") {
      if (type == "overlay") continue;  // only changes where an existing drive writes
      m.readOnly = type == "cdrom";
      m.label = cmd.Option("-label");
      if (m.label && m.label->empty()) m.label.reset();
    } else {
      std::string fs = LowerAscii(cmd.Option("-fs").value_or(""));
      if (type != "iso" && type != "cdrom" && fs != "iso") continue;  // FAT floppy and hard disk images
      m.image = true;
      m.readOnly = true;
    }
    m.hostPath = HostPathOf(cmd.args[1], baseDir, home);  // further image files are swapped in later
    bool taken = false;
    for (const EmulatorMount& x : out) taken = taken || x.letter == m.letter;
    if (!taken) out.push_back(m);  // DOSBox refuses to mount a letter twice
  }
  return out;
}

Result<std::vector<EmulatorMount>> ReadDosboxConfig(const std::string& path, const std::string& cwd,
                                                    const std::string& home) {
  std::string file = HostPathOf(path, cwd, home);
  auto fail = [&](int code, const std::string& why) { return Failure(code, "TARNVIK_DRIVES: " + file + " " + why); };
  auto unreadable = [&](int code) { return fail(code, "cannot be read (" + std::string(std::strerror(code)) + ")"); };
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return unreadable(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(EINVAL, "is not a DOSBox configuration file");
  if (st.st_size > kMaxConfigBytes) return fail(EFBIG, "is too large for a DOSBox configuration file");
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    ssize_t r = ::read(fd.get(), text.data() + got, text.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return unreadable(errno);
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  fd.reset();  // only read: nothing a close could lose
  text.resize(got);
  if (text.find('\0') != std::string::npos) return fail(EINVAL, "is not a text file");
  size_t slash = file.find_last_of('/');
  std::string dir = slash == 0 ? "/" : file.substr(0, slash);
  std::vector<EmulatorMount> mounts = ParseDosboxConfig(text, dir, home);
  if (mounts.empty()) return fail(EINVAL, "mounts no drive: no mount or imgmount line in its [autoexec] section");
  return mounts;
}

}  // namespace tarn
