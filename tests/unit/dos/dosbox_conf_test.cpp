// Drives from a DOSBox configuration: the [autoexec] mount and imgmount
// lines as DOSBox runs them, broken files, and the drive map built on them.
#include "dos/dosbox_conf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "dos/dosfs.h"
#include "support/temp_dir.h"

namespace tarn {
namespace {

using test::TempDir;

// One mount a case expects. The constructor's defaults let a plain row give just letter and path,
// while a CD row adds the image flag, the read-only flag and, where there is one, the label.
struct Want {
  Want(char l, std::string p, bool img = false, bool ro = false, std::optional<std::string> lab = std::nullopt)
      : letter(l), path(std::move(p)), image(img), readOnly(ro), label(std::move(lab)) {}
  char letter;
  std::string path;
  bool image, readOnly;
  // Empty when the line gives no label, which is not the same as a label of no characters: the
  // comparison tells the two apart.
  std::optional<std::string> label;
};

// Renders a mount list for failure messages, so that a wrong count or letter shows the whole
// result at once. A flag appears only when set: the labelled CD of the options case reads
// "D=/srv/cd ro label=Shareware95; ".
std::string Show(const std::vector<EmulatorMount>& mounts) {
  std::string s;
  for (const auto& m : mounts)
    s += std::string(1, m.letter) + "=" + m.hostPath + (m.image ? " image" : "") + (m.readOnly ? " ro" : "") +
         (m.label ? " label=" + *m.label : "") + "; ";
  return s;
}

// Each text goes through the parser with fixed base and home directories, and nothing needs to
// exist on disk. "games/../cds" therefore becomes /etc/dosbox/cds and "~/dos" becomes
// /home/sysop/dos. In the case of repeated letters, /second is dropped because C is taken, but
// "mount -u d" frees D, so /b replaces /a.
TEST(DosboxConfig, AutoexecMountLines) {
  struct Case {
    const char* name;
    std::string text;
    // In the order of the lines that made the mounts, not by letter: the options case expects D
    // before C.
    std::vector<Want> want;
  } cases[] = {
      {"plain and quoted with blanks", "[autoexec]\nmount c /srv/bbs\nmount d \"/srv/My Doors/cd one\"\n",
       {{'C', "/srv/bbs"}, {'D', "/srv/My Doors/cd one"}}},
      {"home, relative, letter with colon", "[autoexec]\nmount c ~/dos\nmount e: games/../cds\nmount f ~\n",
       {{'C', "/home/sysop/dos"}, {'E', "/etc/dosbox/cds"}, {'F', "/home/sysop"}}},
      {"options anywhere", "[autoexec]\nmount -t cdrom d /srv/cd -label Shareware95\nmount c /srv/c -freesize 1024\n",
       {{'D', "/srv/cd", false, true, "Shareware95"}, {'C', "/srv/c"}}},
      {"imgmount of discs only", "[autoexec]\nimgmount d /i/a.iso -t iso\nimgmount e \"/i/b c.iso\" /i/d.iso -t cdrom\n"
       "imgmount a /i/floppy.img -t floppy\nimgmount c /i/hd.img -t hdd -size 512,63,16,142\nimgmount 2 /i/x.img -t hdd -fs none\n",
       {{'D', "/i/a.iso", true, true}, {'E', "/i/b c.iso", true, true}}},
      {"first mount of a letter holds, as DOSBox refuses the second",
       "[autoexec]\nmount c /first\nmount c /second\nmount d /a\nmount -u d\nmount d /b\n",
       {{'C', "/first"}, {'D', "/b"}}},
      {"only the autoexec section, any case, comments and other lines skipped",
       "[sdl]\nmount x /not/here\n[AutoExec]\n# mount y /commented\n@echo off\n@MOUNT C /srv/bbs > nul\n"
       "Z:\\MOUNT.COM g /srv/g\nkeyb gr\nmount\nmount q\nmount -t overlay c /srv/overlay\nmount 12 /srv/x\n"
       "[serial]\nmount z /after\n",
       {{'C', "/srv/bbs"}, {'G', "/srv/g"}}},
      {"DOS line ends and tabs", "[autoexec]\r\n\tmount\tc\t/srv/bbs \r\n", {{'C', "/srv/bbs"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is the directory relative paths start from, the third is what "~" stands
    // for.
    std::vector<EmulatorMount> got = ParseDosboxConfig(c.text, "/etc/dosbox", "/home/sysop");
    // Fatal, because the loop below indexes both lists up to the expected size and would run past
    // a shorter result.
    ASSERT_EQ(got.size(), c.want.size()) << Show(got);
    for (size_t i = 0; i < c.want.size(); ++i) {
      const EmulatorMount& m = got[i];
      EXPECT_EQ(m.letter, c.want[i].letter) << Show(got);
      EXPECT_EQ(m.hostPath, c.want[i].path);
      EXPECT_EQ(m.image, c.want[i].image) << m.hostPath;
      EXPECT_EQ(m.readOnly, c.want[i].readOnly) << m.hostPath;
      EXPECT_EQ(m.label, c.want[i].label) << m.hostPath;
    }
  }
}

// Every file here must give an error that names the full path and the reason, instead of an empty
// or partial list of mounts. Two of the files hold a good mount line, so a parser that skipped the
// check on content or size would succeed and fail the test.
TEST(DosboxConfig, BrokenFilesAreNamedAndMapNothing) {
  TempDir t;
  // The zero byte is built as a std::string because a zero inside the literal would end the text
  // there, and the file would look like a plain, valid one.
  t.Write("binary.conf", "[autoexec]\nmount c /srv" + std::string(1, '\0') + "\x01\x02");
  // 2 << 20 is 2097152 bytes of '#' after a valid mount. The padding is a single comment line, so
  // size alone is what makes the file unacceptable.
  t.Write("huge.conf", "[autoexec]\nmount c /srv\n" + std::string(2 << 20, '#'));
  t.Write("nomount.conf", "[sdl]\nfullscreen=false\n[autoexec]\necho hello\n");
  t.Mkdir("dir.conf");
  // Opening a FIFO for reading normally blocks until someone opens it for writing. A reader that
  // did not look at the file type first would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(t.Str("fifo.conf").c_str(), 0600), 0);
  struct Case {
    const char* file;
    const char* why;
  } cases[] = {
      {"missing.conf", "cannot be read (No such file or directory)"},
      {"binary.conf", "is not a text file"},
      {"huge.conf", "is too large for a DOSBox configuration file"},
      {"nomount.conf", "mounts no drive"},
      {"dir.conf", "is not a DOSBox configuration file"},
      {"fifo.conf", "is not a DOSBox configuration file"},  // never waits for a writer
  };
  for (const Case& c : cases) {
    // The bare file name is looked up below the temporary folder passed as second argument, which
    // is why the message is expected to carry the full path.
    auto got = ReadDosboxConfig(c.file, t.Str(), "/root");
    ASSERT_FALSE(got.ok()) << c.file;
    const std::string& why = got.error().reason;
    // rfind with position 0 can match at the very start only, so this is a "starts with" test. The
    // blank after the path makes sure the name ends there.
    EXPECT_EQ(why.rfind("TARNVIK_DRIVES: " + t.Str(c.file) + " ", 0), 0u) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// Gives back the raw status of std::system. The callers compare it with 0, the one value that
// means the command ran and succeeded; other values are not plain exit codes.
int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

using Env = std::map<std::string, std::string>;

// Wraps a map as the variable lookup DosFs takes. The lambda holds its own copy, so the function
// outlives its argument, and later changes to a test's env reach only a lookup made afterwards. An
// unset name gives nullopt, a variable set to nothing gives an empty string.
std::function<std::optional<std::string>(const std::string&)> EnvOf(Env env) {
  return [env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

// The sysop's DOSBox file: C: a directory with a blank in its name, D: a
// disc image, E: a directory shown as a labelled CD, a line we do not know.
class DosboxDrives : public ::testing::Test {
 protected:
  // Builds the host files first, then the image from disc/, then the configuration that names
  // them, because genisoimage needs its source in place.
  void SetUp() override {
    t.Write("My BBS/Tarnvik/TARNVIK.INI", "[Tarnvik]\r\n");
    t.Write("cd/README.TXT", "on the CD\r\n");
    t.Write("disc/DOORS/LIST.TXT", "from the disc\r\n");
    // The skip returns from SetUp at once and gtest then leaves out the test body, so no test runs
    // with half of the fixture.
    if (Shell("command -v genisoimage >/dev/null") != 0) GTEST_SKIP() << "genisoimage is not installed";
    // The quotes keep the shell from splitting the paths at blanks. The name after -V becomes the
    // volume label the test later reads from D:.
    ASSERT_EQ(Shell("genisoimage -quiet -V DOORS_CD -o '" + t.Str("doors.iso") + "' '" + t.Str("disc") + "'"), 0);
    // HOME is the home folder written here, so "~/../cd" leads to cd beside it. The quotes around
    // the C: path carry the blank in "My BBS" through the parser.
    t.Write("home/dosbox.conf",
            "[sdl]\nfullscreen=false\n\n[autoexec]\n# the BBS\nmount c \"" + t.Str("My BBS") +
                "\"\nimgmount d \"" + t.Str("doors.iso") + "\" -t cdrom\nmount e ~/../cd -t cdrom -label nightowl\n"
                "loadfix -32\nc:\ncd \\tarnvik\n");
    // Tests may add variables before they build a DosFs; a DosFs already built has its own copy.
    env = {{"TARNVIK_DRIVES", t.Str("home/dosbox.conf")}, {"HOME", t.Str("home")}};
  }

  TempDir t;
  Env env;
};

// Follows the drives from the configuration through to file access. The working directory lies
// below C:'s root, which makes C: current and \TARNVIK the current directory.
TEST_F(DosboxDrives, DoorsDrivesAreTarnsetsDrives) {
  DosFs fs(EnvOf(env), t.Str("My BBS/Tarnvik"));
  EXPECT_TRUE(fs.DrivesRead().ok());
  EXPECT_EQ(fs.DriveRoot('C'), t.Str("My BBS"));
  // An image drive reports the image file itself as its root, not a directory.
  EXPECT_EQ(fs.DriveRoot('D'), t.Str("doors.iso"));
  EXPECT_EQ(fs.DriveRoot('E'), t.Str("cd"));
  EXPECT_EQ(fs.CurrentDrive(), 'C');
  EXPECT_EQ(fs.CurrentDir(), "\\TARNVIK");
  EXPECT_TRUE(fs.Exists("C:\\TARNVIK\\TARNVIK.INI"));
  EXPECT_EQ(fs.HostPath("C:\\TARNVIK\\TARNVIK.INI"), t.Str("My BBS/Tarnvik/TARNVIK.INI"));

  std::string line;
  // Read from the image, as the configuration line for D: gives no label.
  EXPECT_EQ(fs.VolumeLabel('D').value(), "DOORS_CD");
  auto in = fs.Open("D:\\DOORS\\LIST.TXT", OpenMode::Read);
  ASSERT_TRUE(in);
  ASSERT_TRUE((*in)->ReadLine(line));
  EXPECT_EQ(line, "from the disc");

  // E: is a directory DOSBox shows as a CD with the label it was given.
  EXPECT_EQ(fs.VolumeLabel('E').value(), "NIGHTOWL");
  // Asking for volume and directory entries adds the label to the plain files. It is listed first,
  // and the root shows no "." or ".." entries, which leaves two.
  auto listed = fs.FindAll("E:\\*.*", kAttrVolume | kAttrDirectory);
  ASSERT_TRUE(listed.ok());
  const std::vector<DirEntry>& found = *listed;
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "NIGHTOWL");
  EXPECT_EQ(found[1].name, "README.TXT");
  // Masked, since other attribute bits may be set as well. The host file is an ordinary writable
  // one; the bit comes from the drive being mounted as a CD.
  EXPECT_EQ(found[1].attr & kAttrReadOnly, kAttrReadOnly);
  EXPECT_EQ(fs.Open("E:\\NEW.TXT", OpenMode::Write).code(), kDosAccessDenied);
  EXPECT_EQ(fs.Delete("E:\\README.TXT").code(), kDosAccessDenied);
  // The refused delete must not have touched the host file.
  EXPECT_TRUE(t.Exists("cd/README.TXT"));
}

// The variable for E: replaces the whole mount of the file, G: is added beside it, and C: stays as
// the file has it.
TEST_F(DosboxDrives, DriveVariableBesideTheFileWinsForItsDrive) {
  t.Mkdir("other");
  env["TARNVIK_DRIVE_E"] = t.Str("other");
  env["TARNVIK_DRIVE_G"] = t.Str("disc");
  DosFs fs(EnvOf(env), t.Str());
  EXPECT_EQ(fs.DriveRoot('C'), t.Str("My BBS"));
  EXPECT_EQ(fs.DriveRoot('E'), t.Str("other"));
  EXPECT_EQ(fs.DriveRoot('G'), t.Str("disc"));
  EXPECT_EQ(fs.VolumeLabel('E').value(), "");  // the file's label was for the file's E:
  // The file mounts E: as a CD, which would refuse this. Opening for writing works because the
  // read-only flag went with the mount that was replaced.
  auto out = fs.Open("E:\\NEW.TXT", OpenMode::Write);
  ASSERT_TRUE(out);
  EXPECT_TRUE((*out)->Close().ok());
}

TEST_F(DosboxDrives, MissingDirectoriesAndDrivesAreNeverStoodInFor) {
  // Replaces the file from SetUp under the same name, so TARNVIK_DRIVES still points to it.
  t.Write("home/dosbox.conf", "[autoexec]\nmount c \"" + t.Str("gone") + "\"\n");
  DosFs fs(EnvOf(env), t.Str());
  // A mount of a missing directory is not an error of the configuration. It shows up when a file
  // on the drive is opened.
  EXPECT_TRUE(fs.DrivesRead().ok());
  EXPECT_EQ(fs.Open("C:\\TARNVIK.INI", OpenMode::Read).code(), kDosNotReady);  // never "/" in its place

  // Only the file's drives: no stand-in C: where the doors have none.
  t.Write("home/dosbox.conf", "[autoexec]\nmount d \"" + t.Str("cd") + "\"\n");
  DosFs onlyD(EnvOf(env), t.Str("cd"));
  EXPECT_EQ(onlyD.DriveRoot('C'), std::nullopt);
  // An unmapped drive gives "path not found", while the mapped drive without its directory above
  // gives "not ready".
  EXPECT_EQ(onlyD.Open("C:\\TARNVIK\\TARNVIK.INI", OpenMode::Read).code(), kDosPathNotFound);
  // The working directory is D:'s root, so D: is current even though there is no C:.
  EXPECT_EQ(onlyD.CurrentDrive(), 'D');

  env["TARNVIK_DRIVES"] = t.Str("home/nothing.conf");
  // Construction goes through with an unreadable configuration; the failure is kept for DrivesRead
  // to report.
  DosFs broken(EnvOf(env), t.Str());
  Status read = broken.DrivesRead();
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().reason.find("nothing.conf cannot be read"), std::string::npos) << read.error().reason;
}

}  // namespace
}  // namespace tarn
