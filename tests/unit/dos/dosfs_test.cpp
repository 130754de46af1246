// DOS file services on real files in a temporary folder: the drive map,
// path resolution, lines, and the file operations.
#include "dos/dosfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/temp_dir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

using Env = std::map<std::string, std::string>;

// Stands in for the process environment, so no test depends on the variables of the machine it
// runs on. The map is copied into the lambda, and a missing name gives nullopt instead of an empty
// string.
std::function<std::optional<std::string>(const std::string&)> EnvOf(Env env) {
  return [env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

// D:'s root lies inside C:'s, so c/srv/bbs matches both. The longer root wins and the directory is
// \BBS on D:, not \SRV\BBS on C:. A slash at the end changes nothing.
TEST(DosFsDriveMap, CurrentDriveIsTheLongestMatchOfTheWorkingDirectory) {
  TempDir t;
  t.Mkdir("c/srv/bbs");
  t.Mkdir("d/games");
  // The folder d is left unmapped on purpose: d/games has to be a directory no drive covers, which
  // gives the root of C:.
  Env env{{"TARNVIK_DRIVE_C", t.Str("c")}, {"TARNVIK_DRIVE_D", t.Str("c/srv")}};
  struct Case {
    std::string cwd;
    char drive;
    std::string dir;
  } cases[] = {
      {t.Str("c"), 'C', "\\"},
      {t.Str("c/srv"), 'D', "\\"},
      {t.Str("c/srv/bbs"), 'D', "\\BBS"},
      {t.Str("c/srv/bbs/"), 'D', "\\BBS"},
      {t.Str("d/games"), 'C', "\\"},  // outside every drive
  };
  for (const auto& c : cases) {
    // The working directory is handed over at construction, so each case needs a DosFs of its own.
    DosFs fs(EnvOf(env), c.cwd);
    EXPECT_EQ(fs.CurrentDrive(), c.drive) << c.cwd;
    EXPECT_EQ(fs.CurrentDir(), c.dir) << c.cwd;
  }
}

// Without any variable C: is the whole host file system and no other letter exists. A letter
// without a drive is then checked through each kind of call.
TEST(DosFsDriveMap, DefaultsAndUnmappedDrives) {
  TempDir t;
  t.Mkdir("srv/Bbs/tarnvik");
  DosFs plain(EnvOf({}), t.Str("srv/Bbs/tarnvik"));
  EXPECT_EQ(plain.DriveRoot('C'), "/");
  EXPECT_EQ(plain.DriveRoot('D'), std::nullopt);
  EXPECT_EQ(plain.CurrentDrive(), 'C');
  // The working directory upper-cased, below the host root.
  std::string expect;
  // The canonical path is used since the temporary folder may itself be reached through a symbolic
  // link. Iterating an absolute path yields "/" first, which is skipped because each component
  // brings its own backslash.
  for (const auto& c : fs::path(fs::canonical(t.Str("srv/Bbs/tarnvik"))))
    if (c != "/") expect += "\\" + c.string();
  // The cast matters for bytes above 0x7F: toupper has undefined behaviour for negative values
  // other than EOF.
  for (char& ch : expect) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(plain.CurrentDir(), expect);

  // From here on fs names this object and hides the namespace alias used above.
  DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}}), t.Str());
  EXPECT_FALSE(fs.Exists("Q:\\X"));
  // "Path not found", in contrast to the "not ready" that a mapped drive with a missing directory
  // gives.
  EXPECT_EQ(fs.Open("Q:\\X", OpenMode::Read).code(), kDosPathNotFound);
  EXPECT_EQ(fs.HostPath("Q:\\X"), std::nullopt);
  EXPECT_EQ(fs.FindAll("Q:\\*.*", 0).code(), kDosPathNotFound);
}

// One file is reached through each way of writing its path, and the answer must carry the case the
// names have on disk. The working directory is srv/Bbs, so TARNVIK\TARNVIK.INI and
// C:TARNVIK\TARNVIK.INI both start from there.
TEST(DosFsPaths, DosAndHostPathsResolveCaseInsensitively) {
  TempDir t;
  t.Write("srv/Bbs/tarnvik/Tarnvik.ini", "x");
  t.Mkdir("other");
  DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}}), t.Str("srv/Bbs"));
  const std::string real = t.Str("srv/Bbs/tarnvik/Tarnvik.ini");
  for (std::string p : {"C:\\SRV\\BBS\\TARNVIK\\TARNVIK.INI", "c:/srv/bbs/tarnvik/tarnvik.ini", "TARNVIK\\TARNVIK.INI",
                        "\\SRV\\BBS\\TARNVIK\\TARNVIK.INI", ".\\TARNVIK\\..\\TARNVIK\\TARNVIK.INI",
                        "C:TARNVIK\\TARNVIK.INI", "\\OTHER\\..\\SRV\\BBS\\TARNVIK\\TARNVIK.INI"}) {
    EXPECT_EQ(fs.HostPath(p), real) << p;
    EXPECT_TRUE(fs.Exists(p)) << p;
  }
  // Host paths: every component case-insensitive as well.
  std::string upperHost = t.Str() + "/SRV/BBS/TARNVIK/TARNVIK.INI";
  // The folder's own part keeps its case. The path starts with a slash and has no drive letter,
  // yet it is taken as a host path and not as one below C:'s root.
  EXPECT_EQ(fs.HostPath(upperHost), real);
  // ".." never climbs out of the drive.
  EXPECT_EQ(fs.HostPath("C:\\..\\..\\SRV"), t.Str("srv"));
  // A missing file keeps the name as given, below the real directories.
  EXPECT_EQ(fs.HostPath("C:\\SRV\\BBS\\New.Txt"), t.Str("srv/Bbs/New.Txt"));
  EXPECT_EQ(fs.DosPath(real), "C:\\SRV\\BBS\\TARNVIK\\TARNVIK.INI");
  // The root keeps its backslash; "C:" alone would mean the current directory of the drive.
  EXPECT_EQ(fs.DosPath(t.Str()), "C:\\");
  EXPECT_EQ(fs.DosPath("tarnvik"), "C:\\SRV\\BBS\\TARNVIK");  // relative to the working directory
}

// Needs a host file system that tells case apart, as the three names must be three files. Capitals
// sort before small letters, so Foo comes first, and fOO before foO because they differ at the
// second letter.
TEST(DosFsPaths, AmbiguousNamesTakeTheExactMatchElseTheFirstInByteOrder) {
  TempDir t;
  t.Write("Foo", "Foo");
  t.Write("fOO", "fOO");
  t.Write("foO", "foO");
  DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}}), t.Str());
  std::string got;
  // Each file holds its own name, so the line read tells which one was opened. A failed open gives
  // an empty string, an open file without a line gives the marker text, and neither can pass for a
  // name.
  auto content = [&](const std::string& p) {
    auto f = fs.Open(p, OpenMode::Read);
    std::string line;
    if (f && !(*f)->ReadLine(line)) line = "(nothing read)";
    return line;
  };
  EXPECT_EQ(content("fOO"), "fOO");  // exact
  EXPECT_EQ(content("foO"), "foO");  // exact
  EXPECT_EQ(content("FOO"), "Foo");  // "Foo" < "fOO" < "foO"
  EXPECT_EQ(content("foo"), "Foo");
}

// CR LF, LF and CR each end a line, but LF CR is two ends: "a\n\rb" has an empty line in the
// middle. One 0x1A as the very last byte is dropped; with two, the first is text and forms a line.
// The literal with 0x1A before "b" is split because a hex escape would take the b as another
// digit.
TEST(DosFsFiles, LineEndings) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // no end on the last line
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"\r", {""}},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
      {"\xff\x80\x1b\x7f\n", {"\xff\x80\x1b\x7f"}},
      {"end\r\n\x1a", {"end"}},              // the DOS end-of-text mark
      {"a\x1a" "b\n", {"a\x1a" "b"}},        // inside the text it is a byte
      {"a\r\n\x1a\x1a", {"a", "\x1a"}},
  };
  TempDir t;
  DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}}), t.Str());
  int n = 0;
  for (const auto& c : cases) {
    // A new file for each case, so no content is left over from the one before.
    std::string name = "F" + std::to_string(n++) + ".TXT";
    t.Write(name, c.bytes);
    auto opened = fs.Open(name, OpenMode::Read);
    ASSERT_TRUE(opened) << name;
    DosFile& f = **opened;
    std::vector<std::string> got;
    std::string line;
    // Must be right before anything has been read: true for the empty file, false for a lone CR,
    // which still holds one empty line.
    EXPECT_EQ(f.Eof(), c.lines.empty());
    while (f.ReadLine(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << "case " << n - 1;
    // At the end the state is stable: a further read fails again and does not hand out an extra
    // empty line.
    EXPECT_TRUE(f.Eof());
    EXPECT_FALSE(f.ReadLine(line));
    EXPECT_TRUE(f.Close().ok());
  }
}

// The first line has 65535 bytes, so its CR is byte 65536 and the LF is the first byte after a 64
// KiB chunk. The second line has 307200 bytes and spans several chunks.
TEST(DosFsFiles, LongLinesAndChunkBoundaries) {
  TempDir t;
  DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}}), t.Str());
  // A CR LF split across the reader's buffer, and a line far longer than it.
  std::string first(64 * 1024 - 1, 'a');
  std::string longLine(300 * 1024, 'b');
  t.Write("BIG.TXT", first + "\r\n" + longLine + "\rlast");
  auto opened = fs.Open("big.txt", OpenMode::Read);
  ASSERT_TRUE(opened);
  DosFile& f = **opened;
  std::string line;
  ASSERT_TRUE(f.ReadLine(line));
  EXPECT_EQ(line, first);
  ASSERT_TRUE(f.ReadLine(line));
  // A reader that forgot the CR at the end of a chunk would take the LF for a line end of its own
  // and give an empty line here.
  EXPECT_EQ(line, longLine);
  ASSERT_TRUE(f.ReadLine(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(f.ReadLine(line));
}

// Goes through the life of a file in three modes. A new file keeps the case of the name it is
// created with, while an existing one is found whatever the case and keeps its name on disk.
TEST(DosFsFiles, WriteAppendAndCreateWithTheNameAsGiven) {
  TempDir t;
  t.Mkdir("Prog");
  DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}}), t.Str());
  auto w = fs.Open("C:\\PROG\\Tarnvik.Ini", OpenMode::Write);
  ASSERT_TRUE(w);
  EXPECT_TRUE((*w)->WriteLine("one").ok());
  // Write adds no line end, WriteLine adds CR LF, so "tw" and "o" make the single line "two".
  EXPECT_TRUE((*w)->Write("tw").ok());
  EXPECT_TRUE((*w)->WriteLine("o").ok());
  std::string line;
  // A file opened for writing gives no line back.
  EXPECT_FALSE((*w)->ReadLine(line));
  EXPECT_TRUE((*w)->Close().ok());
  EXPECT_EQ(t.Read("Prog/Tarnvik.Ini"), "one\r\ntwo\r\n");

  auto a = fs.Open("c:\\prog\\TARNVIK.INI", OpenMode::Append);  // finds Tarnvik.Ini
  ASSERT_TRUE(a);
  EXPECT_TRUE((*a)->WriteLine("three").ok());
  EXPECT_TRUE((*a)->Close().ok());
  EXPECT_EQ(t.Read("Prog/Tarnvik.Ini"), "one\r\ntwo\r\nthree\r\n");

  auto n = fs.Open("\\PROG\\NEW.TXT", OpenMode::Append);  // append creates
  ASSERT_TRUE(n);
  EXPECT_TRUE((*n)->WriteLine("x").ok());
  // Resets the pointer inside the result, which destroys the file object without a call to Close.
  n->reset();  // closing by destruction flushes too
  EXPECT_EQ(t.Read("Prog/NEW.TXT"), "x\r\n");

  auto r = fs.Open("\\PROG\\NEW.TXT", OpenMode::Read);
  ASSERT_TRUE(r);
  // A file opened for reading refuses the write with an error code.
  EXPECT_EQ((*r)->WriteLine("no").code(), kDosAccessDenied);

  // Write truncates.
  auto again = fs.Open("prog\\tarnvik.ini", OpenMode::Write);
  ASSERT_TRUE(again);
  EXPECT_TRUE((*again)->Close().ok());
  // Opened under a name in another case, the existing Tarnvik.Ini is emptied. The next check makes
  // sure that no second file with the small letters has appeared beside it.
  EXPECT_EQ(t.Read("Prog/Tarnvik.Ini"), "");
  EXPECT_FALSE(t.Has("Prog/tarnvik.ini"));
}

// The code tells how far the path got: a missing last name is "file not found", a missing
// directory or a file used as one is "path not found", and a directory opened as a file is "access
// denied". A mapped drive whose directory is missing is "not ready".
TEST(DosFsFiles, ErrorNumbers) {
  TempDir t;
  t.Write("DIR/FILE.TXT", "x");
  // E: is mapped to a folder that does not exist. Opening for writing must not create it.
  DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}, {"TARNVIK_DRIVE_E", t.Str("gone")}}), t.Str());
  struct Case {
    std::string path;
    OpenMode mode;
    int error;
  } cases[] = {
      {"C:\\DIR\\NONE.TXT", OpenMode::Read, kDosFileNotFound},
      {"C:\\NODIR\\FILE.TXT", OpenMode::Read, kDosPathNotFound},
      {"C:\\NODIR\\FILE.TXT", OpenMode::Write, kDosPathNotFound},
      {"C:\\DIR\\FILE.TXT\\X", OpenMode::Read, kDosPathNotFound},
      {"C:\\DIR", OpenMode::Read, kDosAccessDenied},
      {"C:\\DIR", OpenMode::Write, kDosAccessDenied},
      {"", OpenMode::Read, kDosFileNotFound},
      {"E:\\FILE.TXT", OpenMode::Read, kDosNotReady},
      {"E:\\FILE.TXT", OpenMode::Write, kDosNotReady},
  };
  for (const auto& c : cases) {
    auto f = fs.Open(c.path, c.mode);
    EXPECT_FALSE(f.ok()) << c.path;
    EXPECT_EQ(f.code(), c.error) << c.path;
  }
  EXPECT_TRUE(fs.Exists("c:\\dir"));
  EXPECT_TRUE(fs.Exists("C:\\"));
  // The root of a drive exists only if its host directory does.
  EXPECT_FALSE(fs.Exists("E:\\"));
  EXPECT_FALSE(fs.Exists(""));
}

// The steps build on each other: each rename leaves the files the next one starts from, so their
// order matters.
TEST(DosFsFiles, DeleteAndRename) {
  TempDir t;
  t.Write("Prog/Tarnvik.ini", "ini");
  t.Write("Prog/OLD.BAK", "bak");
  t.Write("TARNVIK.TMP", "tmp");
  t.Mkdir("d");
  DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}, {"TARNVIK_DRIVE_D", t.Str("d")}}), t.Str());
  EXPECT_EQ(fs.Delete("C:\\PROG\\NONE").code(), kDosFileNotFound);
  EXPECT_EQ(fs.Delete("C:\\NODIR\\NONE").code(), kDosPathNotFound);
  // Delete is for files; a directory is refused.
  EXPECT_EQ(fs.Delete("C:\\PROG").code(), kDosAccessDenied);
  EXPECT_TRUE(fs.Delete("c:\\prog\\old.bak").ok());
  EXPECT_FALSE(t.Has("Prog/OLD.BAK"));

  // Rename never overwrites.
  t.Write("Prog/TARNVIK.BAK", "bak");
  EXPECT_EQ(fs.Rename("C:\\PROG\\TARNVIK.INI", "C:\\PROG\\TARNVIK.BAK").code(), kDosAccessDenied);
  // The refused rename must leave the content of the target as it was.
  EXPECT_EQ(t.Read("Prog/TARNVIK.BAK"), "bak");
  // With the target out of the way the same rename goes through, which shows that its presence was
  // the reason for the refusal.
  ASSERT_TRUE(fs.Delete("C:\\PROG\\TARNVIK.BAK").ok());
  EXPECT_TRUE(fs.Rename("C:\\PROG\\TARNVIK.INI", "C:\\PROG\\TARNVIK.BAK").ok());
  EXPECT_EQ(t.Read("Prog/TARNVIK.BAK"), "ini");
  // Into another directory of the same drive, the new name as given.
  EXPECT_TRUE(fs.Rename("C:\\TARNVIK.TMP", "C:\\PROG\\Tarnvik.Ini").ok());
  EXPECT_EQ(t.Read("Prog/Tarnvik.Ini"), "tmp");
  EXPECT_FALSE(t.Has("TARNVIK.TMP"));
  // A change of case only.
  EXPECT_TRUE(fs.Rename("C:\\PROG\\TARNVIK.INI", "C:\\PROG\\TARNVIK.INI").ok());
  // The new name finds the very file being renamed. That must not count as an existing target, or
  // a change of case would be refused.
  EXPECT_TRUE(t.Has("Prog/TARNVIK.INI"));
  EXPECT_FALSE(t.Has("Prog/Tarnvik.Ini"));
  // Across drives, from nothing, into nowhere.
  EXPECT_EQ(fs.Rename("C:\\PROG\\TARNVIK.INI", "D:\\TARNVIK.INI").code(), kDosNotSameDevice);
  // A missing source is "file not found", a missing target directory "path not found".
  EXPECT_EQ(fs.Rename("C:\\PROG\\NONE", "C:\\PROG\\X").code(), kDosFileNotFound);
  EXPECT_EQ(fs.Rename("C:\\PROG\\TARNVIK.INI", "C:\\NODIR\\X").code(), kDosPathNotFound);
  // None of the refused renames may have moved or removed the source.
  EXPECT_TRUE(t.Has("Prog/TARNVIK.INI"));
}

}  // namespace
}  // namespace tarn
