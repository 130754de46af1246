// Drives from a DOSBox configuration: the [autoexec] mount and imgmount
// lines as DOSBox runs them, broken files, and the drive map built on them.
#include "dos/dosbox_conf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "dos/dosfs.h"
#include "support/table_case.h"
#include "support/temp_dir.h"

namespace tarn {
namespace {

using test::ForEachCase;
using test::TempDir;

// A host where names say what they are: "missing", "~" and options
// nowhere, a name with a dot a file, anything else a directory; images by
// their names.
class NamedProbe : public MountProbe {
 public:
  Path Kind(const std::string& p) const override {
    std::string name = p.substr(p.rfind('/') + 1);
    if (p.find("missing") != std::string::npos || p.find('~') != std::string::npos || name[0] == '-')
      return Path::Missing;
    return name.find('.') != std::string::npos && name != ".." ? Path::Other : Path::Directory;
  }
  Image CdImage(const std::string& p, std::string* why) const override {
    if (p.find("bad") != std::string::npos) return Image::Refused;
    if (p.find("audio") == std::string::npos) return Image::Readable;
    *why = "an audio CD";
    return Image::Unreadable;
  }
  bool FatImage(const std::string& p, bool) const override { return p.find("bad") == std::string::npos; }
};

const char* KindName(MountKind k) {
  switch (k) {
    case MountKind::Directory: return "dir";
    case MountKind::CdDirectory: return "cd";
    case MountKind::CdImage: return "image";
    case MountKind::Unusable: return "unusable";
  }
  return "?";
}

// "C=/srv/bbs dir C_DRIVE; ..." for the mounts in their lines' order.
std::string Show(const EmulatorDrives& d) {
  std::string s;
  for (const auto& m : d.mounts)
    s += std::string(s.empty() ? "" : "; ") + std::string(1, m.letter) + "=" + m.hostPath + " " + KindName(m.kind) +
         (m.label.empty() ? "" : " " + m.label) + (m.relative ? " relative" : "");
  return s;
}

TEST(DosboxConfig, AutoexecLinesAsDosboxRunsThem) {
  struct Case {
    const char* name;
    std::string autoexec;  // the [autoexec] section's lines
    std::string mounts;
    size_t notes = 0;  // lines DOSBox refuses, relative paths, ...
  } cases[] = {
      {"plain and quoted with blanks", "mount c /srv/bbs\nmount d \"/srv/My Doors/cd one\"\n",
       "C=/srv/bbs dir C_DRIVE; D=/srv/My Doors/cd one dir D_DRIVE"},
      {"home when the path names nothing, relative from where DOSBox starts, a letter with a colon",
       "mount c ~/dos\nmount e: games/../cds\nmount f ~\n",
       "C=/home/sysop/dos dir C_DRIVE; E=/run/cds dir E_DRIVE relative; F=/home/sysop dir F_DRIVE", 1},
      {"labels: a directory's upper-cased, a CD's as given, eight and three",
       "mount c /a -label nightowl\nmount d /b -t cdrom -label NightOwl\nmount e /e -t cdrom -label ABCDEFGHIJ.K\n"
       "mount f /f -t cdrom\nmount g /g -label ABCDEFGHIJ.K\nmount h /h -t floppy\n",
       "C=/a dir NIGHTOWL; D=/b cd NightOwl.; E=/e cd ABCDEFGH.IJ; F=/f cd; G=/g dir ABCDEFGH.IJ; H=/h dir H_FLOPPY"},
      {"options before the letter, sizes dropped; a label before the path is taken for the path",
       "mount -t cdrom d /srv/cd -label Shareware95\nmount c /srv/c -freesize 1024\nmount e -label x /srv/e\n",
       "D=/srv/cd cd Sharewar.e95; C=/srv/c dir C_DRIVE", 1},
      {"CD images, disk images held, BIOS disks no drive",
       "imgmount d /i/a.iso -t iso\nimgmount e \"/i/b c.iso\" /i/d.iso -t cdrom\nimgmount a /i/floppy.img -t floppy\n"
       "imgmount c /i/hd.img -t hdd -size 512,63,16,142\nimgmount 2 /i/x.img -t hdd -fs none\nimgmount f /i/audio.cue -t iso\n",
       "D=/i/a.iso image; E=/i/b c.iso image; A=/i/floppy.img unusable; C=/i/hd.img unusable; F=/i/audio.cue unusable"},
      {"a refused mount takes no letter",
       "mount c /missing\nmount c /bbs\nmount d /cd -t CDROM\nmount d /srv/file.txt\nimgmount d /srv/dir -t iso\n"
       "mount\td\t/srv\nimgmount e /i/bad.iso -t iso\nimgmount e /i/bad.img -t floppy\nmount d /cd -t cdrom\n",
       "C=/bbs dir C_DRIVE; D=/cd cd", 7},
      {"the first mount of a letter holds; mount -u frees it; mount d -u is a mount of \"-u\"",
       "mount c /first\nmount c /second\nmount d /a\nmount -u d\nmount d /b\nmount e -u\nmount z /z\n",
       "C=/first dir C_DRIVE; D=/b dir D_DRIVE", 3},
      {"CD drives on letters in a row; one that failed keeps its place",
       "mount d /cd1 -t cdrom\nmount f /cd2 -t cdrom\nmount e /cd2 -t cdrom\nmount c /c\nmount c /cd3 -t cdrom\n"
       "mount c /cd3 -t cdrom\n",
       "D=/cd1 cd; E=/cd2 cd; C=/c dir C_DRIVE", 3},
      {"@ with a blank, Z:\\MOUNT.COM, redirection, variables, comments, labels, exit ends it",
       "# mount y /commented\n@echo off\n@ MOUNT C /srv/bbs > nul\nZ:\\MOUNT.COM g /srv/g\n:start\nset BBS=/srv/bbs\n"
       "mount h %bbs%/h\nmount i /srv/100%%\nkeyb gr\nmount\nmount q\nmount 12 /srv/x\nexit\nmount j /after\n",
       "C=/srv/bbs dir C_DRIVE; G=/srv/g dir G_DRIVE; H=/srv/bbs/h dir H_DRIVE; I=/srv/100% dir I_DRIVE", 2},
  };
  ForEachCase(
      cases, [](const Case& c) { return c.name; },
      [](const Case& c) {
        EmulatorDrives got = ParseDosboxConfig("[sdl]\nmount x /not/here\n[autoexec]\n" + c.autoexec, "/run", "/home/sysop",
                                               NamedProbe());
        EXPECT_EQ(Show(got), c.mounts);
        std::string notes;
        for (const auto& n : got.notes) notes += "line " + std::to_string(n.line) + ": " + n.text + "\n";
        EXPECT_EQ(got.notes.size(), c.notes) << notes;
      });
}

TEST(DosboxConfig, SectionsAsDosboxReadsThem) {
  // An unknown heading leaves the lines in [autoexec]; a known one ends it,
  // in any case; DOS line ends and blanks around a line do not matter.
  EmulatorDrives got = ParseDosboxConfig(
      "[AutoExec]\r\n  mount c /c  \r\n[tarnvik]\r\nmount d /d\r\n[ autoexec ]\r\nmount e /e\r\n[SERIAL]\r\n"
      "mount f /f\r\n[autoexec\r\nmount g /g\r\n[autoexec]\r\nmount h /h\r\n",
      "/", "/root", NamedProbe());
  EXPECT_EQ(Show(got), "C=/c dir C_DRIVE; D=/d dir D_DRIVE; E=/e dir E_DRIVE; H=/h dir H_DRIVE");
}

TEST(DosboxConfig, BrokenFilesAreNamedAndMapNothing) {
  TempDir t;
  t.Write("binary.conf", "[autoexec]\nmount c /srv" + std::string(1, '\0') + "\x01\x02");
  t.Write("huge.conf", "[autoexec]\nmount c /srv\n" + std::string(2 << 20, '#'));
  t.Write("nomount.conf", "[sdl]\nfullscreen=false\n[autoexec]\necho hello\nmount c /no/such/dir\n");
  std::string floppy(1474560, '\0');
  floppy[22] = 9;  // sectors per FAT: DOSBox mounts it
  t.Write("floppy.img", floppy);
  t.Write("onlyimages.conf", "[autoexec]\nimgmount a floppy.img -t floppy\n");
  t.Mkdir("dir.conf");
  ASSERT_EQ(mkfifo(t.Str("fifo.conf").c_str(), 0600), 0);
  struct Case {
    const char* file;
    const char* why;
  } cases[] = {
      {"missing.conf", "cannot be read (No such file or directory)"},
      {"binary.conf", "is not a text file"},
      {"huge.conf", "is too large for a DOSBox configuration file"},
      {"nomount.conf", "mounts no drive"},
      {"onlyimages.conf", "mounts only drives TARNSET cannot read: A: (line 2) is a floppy disk image"},
      {"dir.conf", "is not a DOSBox configuration file"},
      {"fifo.conf", "is not a DOSBox configuration file"},  // never waits for a writer
  };
  for (const Case& c : cases) {
    auto got = ReadDosboxConfig(c.file, t.Str(), "/root");
    ASSERT_FALSE(got.ok()) << c.file;
    const std::string& why = got.error().reason;
    EXPECT_EQ(why.rfind("TARNVIK_DRIVES: " + t.Str(c.file) + " ", 0), 0u) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

using Env = std::map<std::string, std::string>;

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
  void SetUp() override {
    t.Write("My BBS/Tarnvik/TARNVIK.INI", "[Tarnvik]\r\n");
    t.Write("cd/README.TXT", "on the CD\r\n");
    t.Write("disc/DOORS/LIST.TXT", "from the disc\r\n");
    if (Shell("command -v genisoimage >/dev/null") != 0) GTEST_SKIP() << "genisoimage is not installed";
    ASSERT_EQ(Shell("genisoimage -quiet -V DOORS_CD -o '" + t.Str("doors.iso") + "' '" + t.Str("disc") + "'"), 0);
    t.Write("home/dosbox.conf",
            "[sdl]\nfullscreen=false\n\n[autoexec]\n# the BBS\nmount c \"" + t.Str("My BBS") +
                "\"\nimgmount d \"" + t.Str("doors.iso") + "\" -t cdrom\nmount e ~/../cd -t cdrom -label nightowl\n"
                "loadfix -32\nc:\ncd \\tarnvik\n");
    env = {{"TARNVIK_DRIVES", t.Str("home/dosbox.conf")}, {"HOME", t.Str("home")}};
  }

  TempDir t;
  Env env;
};

TEST_F(DosboxDrives, DoorsDrivesAreTarnsetsDrives) {
  DosFs fs(EnvOf(env), t.Str("My BBS/Tarnvik"));
  EXPECT_TRUE(fs.DrivesRead().ok());
  EXPECT_EQ(fs.DriveRoot('C'), t.Str("My BBS"));
  EXPECT_EQ(fs.DriveRoot('D'), t.Str("doors.iso"));
  EXPECT_EQ(fs.DriveRoot('E'), t.Str("cd"));
  EXPECT_EQ(fs.CurrentDrive(), 'C');
  EXPECT_EQ(fs.CurrentDir(), "\\TARNVIK");
  EXPECT_TRUE(fs.Exists("C:\\TARNVIK\\TARNVIK.INI"));
  EXPECT_EQ(fs.HostPath("C:\\TARNVIK\\TARNVIK.INI"), t.Str("My BBS/Tarnvik/TARNVIK.INI"));

  std::string line;
  EXPECT_EQ(fs.VolumeLabel('D').value(), "DOORS_CD");
  auto in = fs.Open("D:\\DOORS\\LIST.TXT", OpenMode::Read);
  ASSERT_TRUE(in);
  ASSERT_TRUE((*in)->ReadLine(line));
  EXPECT_EQ(line, "from the disc");

  // E: is a directory DOSBox shows as a CD with the label it was given, in
  // its case; a CD's label entry answers a search for labels alone, and its
  // root lists "." and ".." as DOSBox does.
  EXPECT_EQ(fs.VolumeLabel('E').value(), "nightowl");
  auto label = fs.FindAll("E:\\*.*", kAttrVolume);
  ASSERT_TRUE(label.ok());
  ASSERT_EQ(label->size(), 1u);
  EXPECT_EQ((*label)[0].name, "nightowl.");
  auto listed = fs.FindAll("E:\\*.*", kAttrVolume | kAttrDirectory);
  ASSERT_TRUE(listed.ok());
  const std::vector<DirEntry>& found = *listed;
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, ".");
  EXPECT_EQ(found[1].name, "..");
  EXPECT_EQ(found[2].name, "README.TXT");
  EXPECT_EQ(fs.Open("E:\\NEW.TXT", OpenMode::Write).code(), kDosAccessDenied);
  EXPECT_EQ(fs.Delete("E:\\README.TXT").code(), kDosAccessDenied);
  EXPECT_TRUE(t.Exists("cd/README.TXT"));
}

TEST_F(DosboxDrives, DriveVariableBesideTheFileWinsForItsDrive) {
  t.Mkdir("other");
  env["TARNVIK_DRIVE_E"] = t.Str("other");
  env["TARNVIK_DRIVE_G"] = t.Str("disc");
  DosFs fs(EnvOf(env), t.Str());
  EXPECT_EQ(fs.DriveRoot('C'), t.Str("My BBS"));
  EXPECT_EQ(fs.DriveRoot('E'), t.Str("other"));
  EXPECT_EQ(fs.DriveRoot('G'), t.Str("disc"));
  EXPECT_EQ(fs.VolumeLabel('E').value(), "");  // the file's label was for the file's E:
  auto out = fs.Open("E:\\NEW.TXT", OpenMode::Write);
  ASSERT_TRUE(out);
  EXPECT_TRUE((*out)->Close().ok());
}

TEST_F(DosboxDrives, MissingDirectoriesAndDrivesAreNeverStoodInFor) {
  // DOSBox refuses a missing directory: the file then mounts nothing.
  t.Write("home/dosbox.conf", "[autoexec]\nmount c \"" + t.Str("gone") + "\"\n");
  DosFs refused(EnvOf(env), t.Str());
  ASSERT_FALSE(refused.DrivesRead().ok());
  EXPECT_NE(refused.DrivesRead().error().reason.find("mounts no drive"), std::string::npos);

  // One that goes away later is a drive that is not ready, never "/" in its place.
  t.Mkdir("going");
  t.Write("home/dosbox.conf", "[autoexec]\nmount c \"" + t.Str("going") + "\"\n");
  DosFs fs(EnvOf(env), t.Str());
  EXPECT_TRUE(fs.DrivesRead().ok());
  std::filesystem::remove(t.Str("going"));
  EXPECT_EQ(fs.Open("C:\\TARNVIK.INI", OpenMode::Read).code(), kDosNotReady);

  // Only the file's drives: no stand-in C: where the doors have none.
  t.Write("home/dosbox.conf", "[autoexec]\nmount d \"" + t.Str("cd") + "\"\n");
  DosFs onlyD(EnvOf(env), t.Str("cd"));
  EXPECT_EQ(onlyD.DriveRoot('C'), std::nullopt);
  EXPECT_EQ(onlyD.Open("C:\\TARNVIK\\TARNVIK.INI", OpenMode::Read).code(), kDosPathNotFound);
  EXPECT_EQ(onlyD.CurrentDrive(), 'D');

  env["TARNVIK_DRIVES"] = t.Str("home/nothing.conf");
  DosFs broken(EnvOf(env), t.Str());
  Status read = broken.DrivesRead();
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().reason.find("nothing.conf cannot be read"), std::string::npos) << read.error().reason;
}

}  // namespace
}  // namespace tarn
