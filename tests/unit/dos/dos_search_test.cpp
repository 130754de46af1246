// Directory search and volume labels: 8.3 names and wildcards, attribute
// masks, order, error numbers, ISO 9660 images built by genisoimage, and
// block devices through loop mounts where the machine allows them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "dos/dos_names.h"
#include "dos/dosfs.h"
#include "disc/device_label.h"
#include "dos/volume_label.h"
#include "support/temp_dir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// A search as the tests read it: the DOS error (0 when entries were found)
// and the entries in `out`, none after a failure.
int Find(const DosFs& fs, const std::string& pattern, int mask, std::vector<DirEntry>& out) {
  auto found = fs.FindAll(pattern, mask);
  // Set on failure too, so entries from an earlier search cannot pass for the result of this one.
  out = found ? *found : std::vector<DirEntry>{};
  return found.code();
}

// Stamps a file with a local date and time.
void Stamp(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // Lets mktime work out whether summer time applies, so the local hour read back is the one
  // given.
  t.tm_isdst = -1;
  // The first entry is the access time, the second the modification time.
  timespec ts[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ts, 0), 0) << path;
}

std::function<std::optional<std::string>(const std::string&)> EnvOf(std::map<std::string, std::string> env) {
  // The map is copied into the lambda, so it lives as long as the function does. A name that is
  // not set gives nullopt.
  return [env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

std::vector<std::string> Names(const std::vector<DirEntry>& v) {
  std::vector<std::string> n;
  for (const auto& e : v) n.push_back(e.name);
  return n;
}

// Gives the status from std::system, which is 0 only when the command ran and succeeded; callers
// that look at it compare it with 0.
int Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

bool HaveGenisoimage() { return Shell("command -v genisoimage") == 0; }

// --- names -------------------------------------------------------------------

TEST(DosNames, WhichHostNamesAreDosNames) {
  // A name has one to eight characters, then at most one dot with one to three more. Either letter
  // case will do; a blank, a plus sign, a leading or trailing dot and bytes beyond ASCII rule it
  // out.
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"README.TXT", true},   {"readme.txt", true},  {"A", true},          {"ABCDEFGH.IJK", true},
      {"{A}~1.$$$", true},    {"AB1.$$", true},      {"ABCDEFGHI", false}, {"A.ABCD", false},
      {".profile", false},    {"A.B.C", false},      {"A.", false},        {"A B", false},
      {"A+B", false},         {"caf\xc3\xa9", false}, {"", false},         {".", false},
      {"..", false},          {"A*", false},         {"A?", false},        {"!#$%&'()", true},
      {"-@^_`{}~", true},     {"a\\b", false},       {"A:B", false},       {"A\tB", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValid83(c.name), c.valid) << c.name;
}

// Only A-Z change case: code page 437 letters (\x81 is u-umlaut, \x9a its
// capital) and the bytes between Z and a stay as they are.
TEST(DosNames, CaseChangesAsciiLettersOnly) {
  // '[' follows 'Z', '`' stands before 'a' and '{' follows 'z', so a letter range that is one too
  // wide would change one of them.
  const std::string mixed = "aZ09 [`{~\x81\x9a\xff";
  EXPECT_EQ(UpperAscii(mixed), "AZ09 [`{~\x81\x9a\xff");
  EXPECT_EQ(LowerAscii(mixed), "az09 [`{~\x81\x9a\xff");
  EXPECT_TRUE(EqualsNoCase("Tarnvik.Ini", "TARNVIK.INI"));
  EXPECT_FALSE(EqualsNoCase("\x81", "\x9a"));
}

TEST(DosNames, WildcardsAsDosMatchesThem) {
  // Base and extension are matched apart, so "*" alone does not take README.TXT, while "*.*" also
  // takes DATA. A '?' may stand for nothing at the end of a part, as in "A?.TXT" for A.TXT. What
  // follows a '*' within a part is ignored, so "*A.TXT" takes XYZ.TXT, and a pattern's base is cut
  // to eight characters.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},  {"*.*", "DATA", true},          {"*", "DATA", true},
      {"*", "README.TXT", false},   {"*.", "DATA", true},           {"*.", "A.B", false},
      {"A?.TXT", "AB.TXT", true},   {"A?.TXT", "A.TXT", true},      {"A?.TXT", "ABC.TXT", false},
      {"A?.TXT", "AB.TX", false},   {"README.*", "README.TXT", true}, {"README.*", "README", true},
      {"README.*", "READMEX.TXT", false}, {"R*.T*", "README.TXT", true}, {"*A.TXT", "XYZ.TXT", true},
      {"????????.???", "ANYTHING.EXT", true}, {"readme.txt", "README.TXT", true},
      {"LONGFILENAME.TXT", "LONGFILE.TXT", true}, {"*.*", ".", true}, {"*.*", "..", true},
      {"*", "..", true},            {"*.TXT", ".", false},          {"?", "A", true},
      {"?", "AB", false},           {"?", "A.B", false},            {"?.?", "A.B", true},
      {"DATA", "DATA", true},       {"DATA", "DATA.TXT", false},    {"*.TXT", "A.TXT", true},
  };
  for (const auto& c : cases) EXPECT_EQ(DosWildMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(DosNames, LabelEntryNamesAndTrimming) {
  // A directory entry splits the label like a file name: eight characters, a dot, the other three.
  // Eight or fewer get no dot.
  EXPECT_EQ(LabelEntryName("SHAREWARE95"), "SHAREWAR.E95");
  EXPECT_EQ(LabelEntryName("SHAREWAR"), "SHAREWAR");
  EXPECT_EQ(LabelEntryName("ROM1"), "ROM1");
  EXPECT_EQ(TrimLabel("ROM1                            "), "ROM1");
  EXPECT_EQ(TrimLabel("A VERY LONG VOLUME NAME"), "A VERY LONG");
  EXPECT_EQ(TrimLabel("ABCDEFGHIJ X"), "ABCDEFGHIJ");  // cut at 11, then no trailing blank
  EXPECT_EQ(TrimLabel("        "), "");
}

TEST(DosNames, MountSourceFromMountinfo) {
  // The fifth field is the mount point, with a blank written as octal \040, and the source follows
  // the file system type after the lone dash. The whole mount point must match: /mnt is only the
  // start of /mnt/x, so it gives nothing.
  std::string info =
      "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
      "46 28 7:0 / /media/cd\\040rom rw,relatime shared:5 - iso9660 /dev/sr0 ro\n"
      "47 28 7:1 / /mnt/x rw - ext2 /dev/loop1 rw\n"
      "48 47 7:2 / /mnt/x rw - ext2 /dev/loop2 rw\n";
  EXPECT_EQ(MountSource(info, "/media/cd rom"), "/dev/sr0");
  EXPECT_EQ(MountSource(info, "/mnt/x"), "/dev/loop2");  // the last mount there is the one seen
  EXPECT_EQ(MountSource(info, "/mnt"), std::nullopt);
}

// --- directories ---------------------------------------------------------------

class DosSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Write("c/readme.txt", "hello");
    t.Write("c/Data");
    t.Write("c/longfilename.txt");  // no 8.3 name: not listed
    t.Write("c/a b.txt");
    // This name and foo.txt fold to one DOS name, which the searches list once.
    t.Write("c/FOO.TXT", "upper");
    t.Write("c/foo.txt", "lower");
    t.Write("c/RO.TXT");
    chmod(t.Str("c/RO.TXT").c_str(), 0444);
    t.Write("c/SUB/INNER.TXT", "in");
    t.Write("c/SUB/NOEXT");
    // Its name would do for DOS, but a FIFO is neither a regular file nor a directory, and the
    // searches below do not list it.
    mkfifo(t.Str("c/PIPE").c_str(), 0600);
    Stamp(t.Str("c/Data"), 1993, 12, 31, 23, 59, 59);
    Stamp(t.Str("c/readme.txt"), 1975, 6, 1, 12, 0, 0);
    fs::create_directories(t.Str("d"));
  }
  // E: is set to a directory that does not exist, which makes it not ready, while a letter with no
  // setting, such as Q:, is an unknown path. The last argument is where a pattern without a drive
  // starts.
  DosFs Fs() {
    return DosFs(
        EnvOf({{"TARNVIK_DRIVE_C", t.Str("c")}, {"TARNVIK_DRIVE_D", t.Str("d")}, {"TARNVIK_DRIVE_E", t.Str("gone")}}),
        t.Str("c"));
  }
  TempDir t;
};

TEST_F(DosSearch, MaskAndOrder) {
  DosFs fs = Fs();
  std::vector<DirEntry> out;
  // Mask 16 adds directories to the plain files instead of selecting them. Entries come sorted by
  // name, RO.TXT shows even with mask 0, and "." and ".." appear below the root only.
  struct Case {
    std::string pattern;
    int mask;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\*.*", 0, {"DATA", "FOO.TXT", "README.TXT", "RO.TXT"}},
      {"C:\\*.*", 16, {"DATA", "FOO.TXT", "README.TXT", "RO.TXT", "SUB"}},
      {"C:\\*.*", 23, {"DATA", "FOO.TXT", "README.TXT", "RO.TXT", "SUB"}},
      {"C:*", 23, {"DATA", "SUB"}},
      {"*.TXT", 0, {"FOO.TXT", "README.TXT", "RO.TXT"}},
      {"C:\\R?.*", 0, {"RO.TXT"}},
      {"C:\\SUB\\*.*", 16, {".", "..", "INNER.TXT", "NOEXT"}},
      {"c:/sub/*.*", 0, {"INNER.TXT", "NOEXT"}},
      {"C:\\SUB\\*", 16, {".", "..", "NOEXT"}},
      {t.Str("c") + "/sub/*.TXT", 0, {"INNER.TXT"}},  // a host path
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(fs, c.pattern, c.mask, out), kDosOk) << c.pattern;
    EXPECT_EQ(Names(out), c.names) << c.pattern << " mask " << c.mask;
  }
  // The entry of a pair of case variants is the one a path lookup finds.
  ASSERT_EQ(Find(fs, "FOO.TXT", 0, out), kDosOk);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size, 5u);  // "upper"
}

TEST_F(DosSearch, EntryFields) {
  DosFs fs = Fs();
  std::vector<DirEntry> out;
  ASSERT_EQ(Find(fs, "C:\\*.*", 16, out), kDosOk);
  std::map<std::string, DirEntry> by;
  // Looking up a missing name with by[...] adds an empty entry, so the checks below fail instead
  // of reading past the end. References into a map stay good when others are added.
  for (const auto& e : out) by[e.name] = e;
  const DirEntry& data = by["DATA"];
  EXPECT_EQ(std::tie(data.year, data.month, data.day), std::make_tuple(1993, 12, 31));
  // DOS times hold seconds in steps of two, so 59 is stored as 29 and read as 58.
  EXPECT_EQ(std::tie(data.hour, data.minute, data.second), std::make_tuple(23, 59, 58));  // odd second rounded down
  EXPECT_EQ(data.size, 0u);
  EXPECT_EQ(data.attr & (kAttrDirectory | kAttrReadOnly), 0);
  const DirEntry& readme = by["README.TXT"];  // before 1980: the first day DOS knows
  EXPECT_EQ(std::tie(readme.year, readme.month, readme.day, readme.hour), std::make_tuple(1980, 1, 1, 0));
  EXPECT_EQ(readme.size, 5u);
  EXPECT_EQ(by["RO.TXT"].attr & kAttrReadOnly, kAttrReadOnly);
  EXPECT_EQ(by["SUB"].attr & kAttrDirectory, kAttrDirectory);
}

TEST_F(DosSearch, ErrorNumbers) {
  DosFs fs = Fs();
  std::vector<DirEntry> out;
  // A pattern with no name part gives file not found; an existing directory without a match gives
  // no more files; a missing directory, or a file used as one, gives path not found; a drive whose
  // host directory is gone gives not ready, even when only the label is asked for.
  struct Case {
    std::string pattern;
    int mask;
    int error;
  } cases[] = {
      {"", 0, kDosFileNotFound},
      {"C:\\", 0, kDosFileNotFound},
      {"C:\\*.XYZ", 0, kDosNoMoreFiles},
      {"C:\\SUB", 0, kDosNoMoreFiles},  // a directory is no match without its bit
      {"D:\\*.*", 23, kDosNoMoreFiles},  // empty root: no "." or ".."
      {"C:\\NODIR\\*.*", 0, kDosPathNotFound},
      {"C:\\README.TXT\\*.*", 0, kDosPathNotFound},
      {"Q:\\*.*", 0, kDosPathNotFound},
      {"E:\\*.*", 0, kDosNotReady},
      {"E:*", 23, kDosNotReady},
      {"C:\\*.*", 8, kDosNoMoreFiles},  // a plain directory has no label
      {"E:\\*.*", 8, kDosNotReady},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Find(fs, c.pattern, c.mask, out), c.error) << "'" << c.pattern << "' mask " << c.mask;
  EXPECT_EQ(fs.VolumeLabel('C').value(), "");
  EXPECT_EQ(fs.VolumeLabel('Q').code(), kDosPathNotFound);
  EXPECT_EQ(fs.VolumeLabel('E').code(), kDosNotReady);
  // A directory removed while mapped.
  fs::remove_all(t.Str("d"));
  // D: was there when the DosFs was made, so its state has to be looked at again for this search.
  EXPECT_EQ(Find(fs, "D:\\*.*", 0, out), kDosNotReady);
}

// --- ISO 9660 images ---------------------------------------------------------------

class DosIso : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveGenisoimage()) GTEST_SKIP() << "genisoimage is not installed";
    t.Write("src/DATA");
    t.Write("src/readme.txt", "line one\r\nline two\nlast");
    t.Write("src/longfilename.text", "x");
    t.Write("src/b_x.txt", "b");
    t.Write("src/sub/inner.txt", "inner");
    Stamp(t.Str("src/DATA"), 1993, 12, 31, 23, 59, 59);
    Stamp(t.Str("src/readme.txt"), 1995, 7, 4, 8, 30, 10);
  }
  // Builds an image; extra options such as Rock Ridge and Joliet names.
  std::string Make(const std::string& name, const std::string& label, const std::string& extra = "") {
    std::string iso = t.Str(name);
    int rc = Shell("genisoimage -quiet " + extra + " -V '" + label + "' -o '" + iso + "' '" + t.Str("src") + "'");
    EXPECT_EQ(rc, 0);
    return iso;
  }
  DosFs Fs(const std::string& image) {
    return DosFs(EnvOf({{"TARNVIK_DRIVE_C", t.Str("src")}, {"TARNVIK_DRIVE_E", image}}), t.Str());
  }
  TempDir t;
};

TEST_F(DosIso, LabelsOfElevenFourAndNoCharacters) {
  struct Case {
    std::string label, entry;
  } cases[] = {{"SHAREWARE95", "SHAREWAR.E95"}, {"ROM1", "ROM1"}, {"", ""}};
  int n = 0;
  for (const auto& c : cases) {
    DosFs fs = Fs(Make("l" + std::to_string(n++) + ".iso", c.label));
    auto label = fs.VolumeLabel('e');
    ASSERT_TRUE(label.ok());
    EXPECT_EQ(*label, c.label);
    std::vector<DirEntry> out;
    int rc = Find(fs, "E:\\*.*", kAttrVolume, out);
    if (c.entry.empty()) {
      EXPECT_EQ(rc, kDosNoMoreFiles);
      EXPECT_TRUE(out.empty());
    } else {
      ASSERT_EQ(rc, kDosOk);
      ASSERT_EQ(out.size(), 1u);
      // VolumeLabel returns the label unbroken, while the entry found by a search has it in 8.3
      // form.
      EXPECT_EQ(out[0].name, c.entry);
      EXPECT_EQ(out[0].attr, kAttrVolume);
      // With other bits the label leads the root's entries.
      ASSERT_EQ(Find(fs, "E:\\*.*", 0x3f, out), kDosOk);
      EXPECT_EQ(out[0].name, c.entry);
      EXPECT_EQ(out[1].name, "B_X.TXT");
    }
  }
}

TEST_F(DosIso, RootDirectoryAsDosSeesIt) {
  // Rock Ridge and Joliet names are there for Linux; DOS reads the plain ones.
  DosFs fs = Fs(Make("rr.iso", "ROM1", "-R -J"));
  std::vector<DirEntry> out;
  ASSERT_EQ(Find(fs, "E:\\*.*", 23, out), kDosOk);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"B_X.TXT", "DATA", "LONGFILE.TEX", "README.TXT", "SUB"}));
  ASSERT_EQ(Find(fs, "E:*", 23, out), kDosOk);
  ASSERT_EQ(Names(out), (std::vector<std::string>{"DATA", "SUB"}));
  // Refers into out, so it must be read before the next Find replaces the entries.
  const DirEntry& data = out[0];
  EXPECT_EQ(std::tie(data.year, data.month, data.day, data.hour, data.minute, data.second),
            std::make_tuple(1993, 12, 31, 23, 59, 58));
  EXPECT_EQ(data.size, 0u);
  EXPECT_EQ(out[1].attr & kAttrDirectory, kAttrDirectory);
  ASSERT_EQ(Find(fs, "E:\\README.TXT", 0, out), kDosOk);
  EXPECT_EQ(std::tie(out[0].year, out[0].month, out[0].day, out[0].hour, out[0].minute, out[0].second),
            std::make_tuple(1995, 7, 4, 8, 30, 10));
  // 8 + 2 for the first line, 8 + 1 for the second and 4 for the last make 23 bytes.
  EXPECT_EQ(out[0].size, 23u);
  ASSERT_EQ(Find(fs, "e:\\sub\\*.*", 16, out), kDosOk);
  EXPECT_EQ(Names(out), (std::vector<std::string>{".", "..", "INNER.TXT"}));
  EXPECT_EQ(Find(fs, "E:\\*.XYZ", 0, out), kDosNoMoreFiles);
  EXPECT_EQ(Find(fs, "E:\\NODIR\\*.*", 0, out), kDosPathNotFound);
}

TEST_F(DosIso, FilesReadOnlyThroughTheImage) {
  DosFs fs = Fs(Make("f.iso", "ROM1"));
  EXPECT_TRUE(fs.Exists("E:\\README.TXT"));
  EXPECT_TRUE(fs.Exists("e:\\sub\\inner.txt"));
  EXPECT_FALSE(fs.Exists("E:\\NONE.TXT"));
  auto f = fs.Open("E:\\readme.txt", OpenMode::Read);
  ASSERT_TRUE(f);
  std::vector<std::string> lines;
  std::string line;
  while ((*f)->ReadLine(line)) lines.push_back(line);
  // Both CR LF and LF alone end a line, and the last one counts without either.
  EXPECT_EQ(lines, (std::vector<std::string>{"line one", "line two", "last"}));
  EXPECT_TRUE((*f)->Close().ok());
  EXPECT_EQ(fs.Open("E:\\NEW.TXT", OpenMode::Write).code(), kDosAccessDenied);
  EXPECT_EQ(fs.Delete("E:\\README.TXT").code(), kDosAccessDenied);
  EXPECT_EQ(fs.Rename("E:\\README.TXT", "E:\\X.TXT").code(), kDosAccessDenied);
  EXPECT_EQ(fs.HostPath("E:\\README.TXT"), std::nullopt);
}

TEST_F(DosIso, MissingOrDamagedImageIsNotReady) {
  std::string iso = Make("gone.iso", "ROM1");
  DosFs fs = Fs(iso);
  std::vector<DirEntry> out;
  // This search succeeds first, so anything kept from it would show below, once the file is gone.
  ASSERT_EQ(Find(fs, "E:*", 23, out), kDosOk);
  fs::remove(iso);
  EXPECT_EQ(Find(fs, "E:*", 23, out), kDosNotReady);
  EXPECT_EQ(fs.VolumeLabel('E').code(), kDosNotReady);
  // Long enough to reach past byte 32768, where ISO 9660 puts its first volume descriptor, so the
  // content is wrong rather than cut short.
  t.Write("gone.iso", std::string(100000, 'z'));  // not an ISO 9660 image
  // libcdio warns about such images; nothing may reach the screen.
  fflush(stdout);
  fflush(stderr);
  // Descriptors 1 and 2 themselves are moved, as C code does not write through C++ streams. The
  // flushes before this keep earlier output out of the sink; those after the calls push buffered
  // warnings into it before the old descriptors return.
  int savedOut = dup(1), savedErr = dup(2);
  int sink = open(t.Str("output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(sink, 1);
  dup2(sink, 2);
  // The results are kept and compared after the restore, since a failure message printed now would
  // land in the sink.
  int findResult = Find(fs, "E:*", 23, out);
  int labelResult = fs.VolumeLabel('E').code();
  fflush(stdout);
  fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  close(sink);
  EXPECT_EQ(findResult, kDosNotReady);
  EXPECT_EQ(labelResult, kDosNotReady);
  EXPECT_EQ(fs::file_size(t.Str("output.txt")), 0u);
  EXPECT_EQ(fs.Open("E:\\README.TXT", OpenMode::Read).code(), kDosNotReady);
}

// --- block devices -------------------------------------------------------------

// A loop device over an image file, detached at the end.
struct Loop {
  std::string dev;
  // The name in dev stays empty when no device could be had, which the caller takes as the sign to
  // skip.
  explicit Loop(const std::string& file) {
    FILE* p = popen(("losetup --find --show --read-only '" + file + "' 2>/dev/null").c_str(), "r");
    if (!p) return;
    char buf[256] = {};
    if (fgets(buf, sizeof buf, p)) dev = buf;
    pclose(p);
    while (!dev.empty() && (dev.back() == '\n' || dev.back() == ' ')) dev.pop_back();
  }
  ~Loop() {
    if (!dev.empty()) Shell("losetup -d " + dev);
  }
};

TEST(DosDevice, IsoDeviceGivesItsPrimaryVolumeId) {
  if (!HaveGenisoimage()) GTEST_SKIP() << "genisoimage is not installed";
  TempDir t;
  t.Write("src/A.TXT", "a");
  // The -J option adds a second volume descriptor with an id in another encoding; the label has to
  // come from the primary one.
  ASSERT_EQ(Shell("genisoimage -quiet -J -V SHAREWARE95 -o '" + t.Str("x.iso") + "' '" + t.Str("src") + "'"), 0);
  // Declared after the TempDir, so the device is detached before the image file is deleted.
  Loop loop(t.Str("x.iso"));
  if (loop.dev.empty()) GTEST_SKIP() << "no loop devices here";
  EXPECT_EQ(ReadDeviceLabel(loop.dev).value(), "SHAREWARE95");
}

TEST(DosDevice, MountPointOfABlockDeviceGivesItsLabel) {
  TempDir t;
  if (Shell("truncate -s 2M '" + t.Str("e.img") + "' && mkfs.ext2 -q -L MYDISK '" + t.Str("e.img") + "'") != 0)
    GTEST_SKIP() << "mkfs.ext2 is not available";
  fs::create_directories(t.Str("mnt"));
  if (Shell("mount -o loop '" + t.Str("e.img") + "' '" + t.Str("mnt") + "'") != 0)
    GTEST_SKIP() << "loop mounts are not allowed here";
  {
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // search.
    std::ofstream(t.Str("mnt/DISC.TXT")) << "x";
    DosFs fs(EnvOf({{"TARNVIK_DRIVE_C", t.Str()}, {"TARNVIK_DRIVE_F", t.Str("mnt")}}), t.Str());
    EXPECT_EQ(fs.VolumeLabel('F').value(), "MYDISK");
    std::vector<DirEntry> out;
    ASSERT_EQ(Find(fs, "F:\\*.*", kAttrVolume, out), kDosOk);
    EXPECT_EQ(Names(out), std::vector<std::string>{"MYDISK"});
    ASSERT_EQ(Find(fs, "F:\\*.*", 0, out), kDosOk);  // entries from the mounted directory
    // mkfs.ext2 also makes lost+found, but mask 0 leaves directories out and its name is not 8.3.
    EXPECT_EQ(Names(out), std::vector<std::string>{"DISC.TXT"});
    // The directory under the mount point is a plain directory again.
    EXPECT_EQ(fs.VolumeLabel('C').value(), "");
  }
  Shell("umount '" + t.Str("mnt") + "'");
}

}  // namespace
}  // namespace tarn
