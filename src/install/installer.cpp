#include "install/installer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "config/file_message.h"
#include "console/colours.h"
#include "console/word_wrap.h"
#include "dos/dos_file.h"
#include "dos/dosbox_conf.h"
#include "dos/dos_names.h"
#include "dos/dosbox_names.h"
#include "dos/dosfs.h"
#include "dos/drive_map.h"
#include "edit/field_editor.h"
#include "install/autoexec_section.h"
#include "pc/input.h"
#include "pc/pc.h"
#include "render/render.h"

namespace tarn {
namespace {

// Colour codes of our own text are interpreted; a path or a line of the
// user's file is shown as it is: a "~" or "\\" in it is no colour code, and
// a control byte or escape sequence is a glyph, not a screen clear.
void Show(Pc& pc, const std::string& text, int lineEnd = 1) { RenderColorText(pc, text, 0, lineEnd); }
void ShowRaw(Pc& pc, const std::string& text, int lineEnd = 1) {
  pc.con.WriteGlyphs(text);
  if (lineEnd) pc.con.Put(13);
}

void Line(Pc& pc, const std::string& text = "") { ShowRaw(pc, text); }

std::string Ask(Pc& pc, int maxLength) {
  std::string answer;
  FieldEditOptions options;
  options.maxLength = maxLength;
  EditTextField(pc, options, answer);
  return answer;
}

// A host path for a POSIX shell, quoted only when it needs to be.
std::string ShellWord(const std::string& s) {
  bool plain = !s.empty();
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          std::string_view("/._-+,:@%").find(c) != std::string_view::npos))
      plain = false;
  if (plain) return s;
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Attempt {
  std::string programDir, setLine, pathEntry;
};

// The PATH line as it is to be written, asking first when the list is long.
std::string NewPathLine(Pc& pc, const std::string& line, const std::string& list, const Attempt& a) {
  if (UpperAscii(list).find("TARNVIK;") != std::string::npos) return line;
  if (list.size() > 128) {
    Show(pc, "\r\n}I need to add {", 0);
    ShowRaw(pc, a.pathEntry, 0);
    Show(pc, "} to your path statement,");
    Show(pc, "\r\nCurrently, your path statement exceeds 128 bytes.");
    Show(pc, "\r\nThe new PATH statement will be:@");
    Show(pc, "");
    Show(pc, "PATH = {", 0);
    ShowRaw(pc, a.pathEntry, 0);
    Show(pc, "@", 0);
    ShowRaw(pc, list);
    Show(pc, "\r\n}Should I Modify the PATH statement anyway? ^({Y/N^)} : ", 0);
    if (Ask(pc, 1) != "Y") return line;
  }
  return "PATH = " + a.pathEntry + list;
}

// The Linux way to set TARNVIK, whole on one row so that it pastes as it
// is: after `lead` when it fits there, else on a row of its own.
void ShowLinuxHint(Pc& pc, int row, int col, const std::string& lead, const Attempt& a) {
  std::string hostDir = pc.host.Files().HostPath(a.programDir).value_or("");
  std::string ini = hostDir + (hostDir.empty() || hostDir.back() != '/' ? "/" : "") + "TARNVIK.INI";
  std::string word = ShellWord(ini);
  const std::string command = "export TARNVIK=";
  pc.con.Locate(row, col);
  if (col + lead.size() + command.size() + word.size() - 1 <= static_cast<size_t>(kCols)) {
    Show(pc, "}" + lead + "@" + command, 0);
  } else {
    Show(pc, "}" + lead);
    Show(pc, "@" + command, 0);
  }
  ShowRaw(pc, word);
}

// After a failed attempt: ENTER tries again, QUIT ends the program. Without
// an AUTOEXEC.BAT a Linux sysop is told the Linux way right there.
void RetryOrQuit(Pc& pc, const Attempt* linuxHint = nullptr) {
  Line(pc);
  pc.con.Write("Hit [ENTER] to try again or type QUIT to quit the install : ");
  if (linuxHint) {
    int row = pc.con.Row(), col = pc.con.Col();
    ShowLinuxHint(pc, row + 2, 1, "On Linux, no AUTOEXEC.BAT is needed: ", *linuxHint);
    pc.con.Locate(row, col);
  }
  if (Ask(pc, 5) == "QUIT") {
    pc.con.ClearText();
    EndProgram(1);
  }
}

// A failed step told in words wrapped to the screen, `whole` never split;
// then ENTER tries again (see RetryOrQuit).
void WrappedInstallError(Pc& pc, const std::string& message, std::string_view whole = {}) {
  pc.con.SetColour(kWhite, kBlack);
  Line(pc);
  WriteWrapped(pc.con, "INSTALL ERROR: " + message, whole);
  RetryOrQuit(pc);
}

[[noreturn]] void AskForReboot(Pc& pc, const Attempt& a) {
  pc.con.Locate(12, 9);
  Show(pc, "}Please @REBOOT} Your Computer, Then Run @TARNSET.EXE} to Continue...");
  // On Linux the reboot stands for the shell that starts TARNSET.
  ShowLinuxHint(pc, 14, 9, "On Linux, instead: ", a);
  EndProgram(0);
}

[[noreturn]] void AskToRestartDosbox(Pc& pc, const Attempt& a) {
  pc.con.Locate(12, 9);
  Show(pc, "}Please @RESTART DOSBox}, Then Run @TARNSET} to Continue...");
  ShowLinuxHint(pc, 14, 9, "TARNSET on Linux needs: ", a);
  EndProgram(0);
}

// The program directory's names on the host that DOS cannot hold. Under
// DOSBox its short names stand for long ones: only a name DOS cannot type
// then.
std::vector<std::string> NamesDosCannotHold(DosFs& files, const std::string& programDir) {
  if (files.EmulatorDrive(programDir[0])) return UntypableNames(programDir);
  std::vector<std::string> bad;
  std::string host = files.HostPath(programDir).value_or("");
  std::string root = files.DriveRoot(programDir[0]).value_or("");
  std::vector<std::string> names;
  if (!root.empty() && host.rfind(root, 0) == 0) {
    std::vector<std::string> all = HostComponents(host), above = HostComponents(root);
    names.assign(all.begin() + static_cast<long>(above.size()), all.end());
  } else {
    // Reached through a link: the DOS names are all there is.
    std::string rest = programDir.substr(2);
    for (size_t i = 0; i < rest.size();) {
      size_t j = rest.find('\\', i);
      if (j == std::string::npos) j = rest.size();
      if (j > i) names.push_back(rest.substr(i, j - i));
      i = j + 1;
    }
  }
  for (const std::string& n : names)
    if (!IsValid83(n)) bad.push_back(n);
  return bad;
}

// The change to be made: the SET line, the names the doors cannot reach
// the program directory by, the PATH entry.
void ShowPlannedChange(Pc& pc, const Attempt& a) {
  DosFs& files = pc.host.Files();
  Line(pc);
  Line(pc, "A new SET command will be written to line two:");
  Line(pc);
  Show(pc, "@", 0);
  ShowRaw(pc, a.setLine);
  Line(pc);
  const bool dosbox = files.EmulatorDrive(a.programDir[0]);
  for (const std::string& name : NamesDosCannotHold(files, a.programDir)) {
    WriteWrapped(pc.con,
                 "\"" + name +
                     (dosbox ? "\" is no name DOS can type: the doors will not reach this directory."
                             : "\" is no DOS name (8.3): the doors will not reach this directory under that name."),
                 name);
    Line(pc);
  }
  Show(pc, "}The path to the TARNVIK directory will be added to your PATH statement.");
  Line(pc);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Under TARNVIK_DRIVES the AUTOEXEC.BAT that DOSBox runs is the [autoexec]
// section of its configuration: the same change goes there. Returns to try
// again; ends the program otherwise.
void InstallIntoDosboxConfig(Pc& pc, const Attempt& a) {
  Console& con = pc.con;
  DosFs& files = pc.host.Files();
  const std::string& conf = files.EmulatorConfig();
  con.ClearText();
  Show(pc, "}I need to modify the {[autoexec]} section of");
  WriteWrapped(con, conf, conf);
  Line(pc, "which DOSBox runs as its AUTOEXEC.BAT.");
  ShowPlannedChange(pc, a);
  con.Write("Hit [ENTER] to change it or type QUIT to quit the install : ");
  if (Ask(pc, 5) == "QUIT") {
    con.ClearText();
    EndProgram(1);
  }

  Status read = Failure(kDosFileNotFound);
  std::string text;
  if (auto in = files.Open(conf, OpenMode::Read)) {
    // One byte past the limit tells a file DOSBox would not read whole.
    Result<std::string> all = ReadToEnd(**in, kMaxDosboxConfigBytes + 1);
    if (all) {
      text = std::move(*all);
      read = Status();
    } else {
      read = all.error();
    }
  } else {
    read = in.error();
  }
  if (!read || text.size() > kMaxDosboxConfigBytes) {
    std::string why = !read ? std::string(" (") + DosErrorText(read.code()) + ")" : std::string(" (larger than DOSBox reads)");
    WrappedInstallError(pc, conf + " could not be read" + why + "; it is unchanged.", conf);
    return;
  }
  AutoexecEdit edit = EditAutoexecSection(text, a.setLine, [&](const std::string& line, const std::string& list) {
    return NewPathLine(pc, line, list, a);
  });
  if (edit.setsTarnvik) {
    con.ClearText();
    AskToRestartDosbox(pc, a);
  }
  const std::string backup = BaseName(conf) + ".tvk";
  if (auto saved = files.SafeReplace(conf, edit.text, BaseName(conf) + ".tmp", backup); !saved) {
    WrappedInstallError(pc, saved.error().reason + ".");
    return;
  }
  con.SetColour(kWhite, kBlack);
  con.ClearText();
  con.Locate(9, 1);
  Line(pc, "           DOSBox configuration updated: its [autoexec] section sets TARNVIK.");
  Line(pc);
  WriteWrapped(con, "      A copy of the old file has been kept as " + backup, backup);
  Line(pc);
  AskToRestartDosbox(pc, a);
}

// A failed step, told on its own row; then ENTER tries again (see RetryOrQuit).
void InstallError(Pc& pc, const std::string& message, const Attempt* linuxHint = nullptr) {
  pc.con.SetColour(kWhite, kBlack);
  Line(pc);
  Line(pc, "INSTALL ERROR: " + message);
  RetryOrQuit(pc, linuxHint);
}

// The install for the working directory. A directory on no DOS drive ends
// the program: C:\ would stand in for one DOS cannot see at all.
Attempt AttemptHere(Pc& pc) {
  DosFs& files = pc.host.Files();
  if (!files.WorkingDirMapped()) {
    pc.con.ClearText();
    pc.host.Bell();
    const std::string& here = files.WorkingDir();
    WriteWrapped(pc.con, here + " is on no DOS drive; map one with TARNVIK_DRIVES or TARNVIK_DRIVE_C", here);
    EndProgram(1);
  }
  Attempt a;
  a.programDir = std::string(1, files.CurrentDrive()) + ":" + files.CurrentDir();
  a.setLine = "SET TARNVIK=" + a.programDir + "\\TARNVIK.INI";
  a.pathEntry = a.programDir + ";";
  return a;
}

// The AUTOEXEC.BAT of the drive the user names, when it is a file there;
// nullopt when it is not, said and asked to try again.
std::optional<std::string> AskForAutoexec(Pc& pc, const Attempt& a) {
  DosFs& files = pc.host.Files();
  pc.con.ClearText();
  Show(pc, "}I need to modify your {AUTOEXEC.BAT} file.");
  ShowPlannedChange(pc, a);
  Show(pc, "Please enter drive letter where {AUTOEXEC.BAT} is located : ", 0);
  const std::string letter = Ask(pc, 1);
  const std::string file = letter + ":\\AUTOEXEC.BAT";
  const bool isLetter = letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z';
  if (!isLetter || !files.DriveRoot(letter[0]) || !files.Exists(file)) {
    InstallError(pc, file + " not found...", &a);
    return std::nullopt;
  }
  // A FIFO would block the read and a device never end it.
  if (std::string kind = files.NonRegularKind(file); !kind.empty()) {
    InstallError(pc, file + " is " + kind + ", not a file; it is unchanged.");
    return std::nullopt;
  }
  return file;
}

// The file's lines; nullopt when it cannot be read, said and asked to try again.
std::optional<std::vector<std::string>> ReadAutoexec(Pc& pc, const std::string& file) {
  std::vector<std::string> lines;
  Status read;
  if (auto in = pc.host.Files().Open(file, OpenMode::Read)) {
    std::string line;
    while ((*in)->ReadLine(line)) lines.push_back(line);
    read = (*in)->Close();
  } else {
    read = in.error();
  }
  if (!read) {
    InstallError(pc, file + " could not be read (" + DosErrorText(read.code()) + "); it is unchanged.");
    return std::nullopt;
  }
  return lines;
}

// The new file whole: the SET line after line one (alone in an empty file),
// the program directory in each PATH line.
std::string NewAutoexec(Pc& pc, const std::vector<std::string>& lines, const Attempt& a) {
  std::string contents;
  for (size_t i = 0; i < lines.size() || i == 0; ++i) {
    if (i < lines.size()) {
      const std::string& line = lines[i];
      auto list = PathList(line);
      contents += (list ? NewPathLine(pc, line, *list, a) : line) + "\r\n";
    }
    if (i == 0) contents += a.setLine + "\r\n";
  }
  return contents;
}

// One attempt on AUTOEXEC.BAT. Returns to try again; ends the program otherwise.
void InstallIntoAutoexecBat(Pc& pc, const Attempt& a) {
  Console& con = pc.con;
  std::optional<std::string> file = AskForAutoexec(pc, a);
  if (!file) return;
  std::optional<std::vector<std::string>> lines = ReadAutoexec(pc, *file);
  if (!lines) return;
  if (std::any_of(lines->begin(), lines->end(),
                  [](const std::string& l) { return l.find("SET TARNVIK=") != std::string::npos; })) {
    con.ClearText();
    AskForReboot(pc, a);
  }
  // The new file replaces the old one in one step; the old file stays as AUTOEXEC.TVK.
  const std::string contents = NewAutoexec(pc, *lines, a);
  if (auto saved = pc.host.Files().SafeReplace(*file, contents, "AUTOEXEC.TMP", "AUTOEXEC.TVK"); !saved) {
    const std::string root = file->substr(0, 3);  // "C:\", the reason names the file
    WrappedInstallError(pc, root + saved.error().reason + ".");
    return;
  }
  con.SetColour(kWhite, kBlack);
  con.ClearText();
  con.Locate(9, 1);
  Line(pc, "                             AUTOEXEC.BAT updated.");
  Line(pc);
  Line(pc, "      A copy of your old AUTOEXEC.BAT has been copied to AUTOEXEC.TVK");
  Line(pc);
  AskForReboot(pc, a);
}

}  // namespace

void InstallIntoAutoexec(Pc& pc) {
  for (;;) {
    pc.con.SetColour(kWhite, kBlack);
    pc.ColorMode = true;
    if (auto v = pc.host.GetEnv("TARNVIK"); v && !v->empty()) return;
    const Attempt a = AttemptHere(pc);
    if (!pc.host.Files().EmulatorConfig().empty())
      InstallIntoDosboxConfig(pc, a);
    else
      InstallIntoAutoexecBat(pc, a);
  }
}

}  // namespace tarn
