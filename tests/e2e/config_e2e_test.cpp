// TARNVIK.INI guarded end to end: a second TARNSET on the same file, files
// that are no files, a read-only file, a file changed behind the program's
// back and a first run that cannot write, each in the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/pty.h"
#include "support/temp_dir.h"

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

class ConfigE2E : public ::testing::Test {
 protected:
  ConfigE2E() { fs::copy_file(fs::path(TARNSET_SOURCE_DIR) / "demo" / "TARNVIK.DAT", dir.path / "TARNVIK.DAT"); }
  std::vector<std::string> Env() const { return {"TARNVIK=" + dir.Str("TARNVIK.INI")}; }
  std::string Ini() const { return dir.Read("TARNVIK.INI"); }
  // Escape at the menu, and a key to end the parting pause.
  static void Leave(Pty& p) {
    p.Escape();
    ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
    p.Send(" ");
  }
  // A first run to the menu and out: the default file is there afterwards.
  void FirstRun() {
    Pty p({"TITLE OFF", "SOUND OFF"}, Env());
    ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
    Leave(p);
    ASSERT_EQ(p.WaitExit(10), 0) << p.Dump();
    ASSERT_TRUE(dir.Has("TARNVIK.INI"));
  }
  // PICK=3 through its four settings up to the save.
  static void EditDoorThree(Pty& p) {
    ASSERT_TRUE(p.WaitFor("Registration Code", 10)) << p.Dump();
    p.Send("RAVEN-0042\r");
    ASSERT_TRUE(p.WaitFor("Sysop Alias")) << p.Dump();
    p.Send("night owl\r");
    ASSERT_TRUE(p.WaitFor("> 00:00")) << p.Dump();
    p.Send("\r");
    ASSERT_TRUE(p.WaitFor("ANSI Only")) << p.Dump();
    p.Send("\r");
  }

  TempDir dir;
};

TEST_F(ConfigE2E, SecondTarnsetOnTheSameFileIsTurnedAway) {
  Pty a({"TITLE OFF", "SOUND OFF"}, Env());
  ASSERT_TRUE(a.WaitFor("Configure Your BBS Node Settings", 10)) << a.Dump();
  const std::string before = Ini();
  const std::string message = "TARNVIK.INI is in use by another TARNSET (process " + std::to_string(a.Pid()) + ")";
  // The same file by the same name, on the picked-door path, and by its
  // DOS name on a drive mapped to the folder.
  const std::vector<std::string> dosName = {"TARNVIK_DRIVE_C=" + dir.Str(), "TARNVIK=C:\\TARNVIK.INI"};
  const std::pair<std::vector<std::string>, std::vector<std::string>> runs[] = {
      {{"TITLE OFF"}, Env()}, {{"PICK=3", "SOUND OFF"}, Env()}, {{"TITLE OFF"}, dosName}};
  for (const auto& [args, env] : runs) {
    PtyOptions o;
    o.cwd = dir.Str();
    Pty b(args, env, o);
    EXPECT_EQ(b.WaitExit(10), 1) << b.Dump();
    EXPECT_NE(b.Terminal().Dump().find(message), std::string::npos) << b.Terminal().Dump();
    EXPECT_FALSE(b.Terminal().AltScreen());
  }
  EXPECT_EQ(Ini(), before);
  Leave(a);
  ASSERT_EQ(a.WaitExit(10), 0) << a.Dump();
  EXPECT_FALSE(dir.Has("TARNVIK.LCK")) << "a clean end takes its lock file away";

  // A TARNSET killed outright leaves nothing that turns the next one away.
  {
    Pty c({"TITLE OFF", "SOUND OFF"}, Env());
    ASSERT_TRUE(c.WaitFor("Configure Your BBS Node Settings", 10)) << c.Dump();
    c.Signal(SIGKILL);
    c.WaitExit(10);
  }
  Pty d({"TITLE OFF", "SOUND OFF"}, Env());
  ASSERT_TRUE(d.WaitFor("Configure Your BBS Node Settings", 10)) << d.Dump();
  Leave(d);
  EXPECT_EQ(d.WaitExit(10), 0);
}

// Each refused at once (the harness gives up after a few seconds, where a
// FIFO used to block for ever and /dev/zero to be read until memory ran out).
TEST_F(ConfigE2E, FilesThatAreNoFilesAreRefused) {
  struct Case {
    const char* name;
    const char* make;  // "fifo", "zero" (a link to /dev/zero) or "dir"
    const char* says;
  } cases[] = {
      {"TARNVIK.INI", "fifo", "TARNVIK.INI is a FIFO, not a file"},
      {"TARNVIK.INI", "zero", "TARNVIK.INI is a device, not a file"},
      {"TARNVIK.INI", "dir", "TARNVIK.INI is a directory, not a file"},
      {"TARNVIK.DAT", "fifo", "TARNVIK.DAT is a FIFO, not a file"},
      {"TARNVIK.DAT", "zero", "TARNVIK.DAT is a device, not a file"},
      {"TARNVIK.KEY", "fifo", "TARNVIK.KEY is a FIFO, not a file"},
  };
  for (const Case& c : cases) {
    TempDir t;
    if (std::string(c.name) != "TARNVIK.DAT")
      fs::copy_file(fs::path(TARNSET_SOURCE_DIR) / "demo" / "TARNVIK.DAT", t.path / "TARNVIK.DAT");
    const std::string path = t.Str(c.name);
    std::string make = c.make;
    if (make == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    if (make == "zero") fs::create_symlink("/dev/zero", path);
    if (make == "dir") fs::create_directory(path);
    Pty p({"TITLE OFF", "SOUND OFF"}, {"TARNVIK=" + t.Str("TARNVIK.INI")});
    EXPECT_EQ(p.WaitExit(5), 1) << c.name << " " << c.make << "\n" << p.Dump();
    std::string shown = p.Terminal().Dump();
    EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
    if (std::string(c.name) != "TARNVIK.INI") {
      EXPECT_FALSE(t.Has("TARNVIK.INI")) << "nothing written";
    }
  }
}

TEST_F(ConfigE2E, ReadOnlyFileIsNotReplaced) {
  FirstRun();
  const std::string before = Ini();
  ASSERT_EQ(chmod(dir.Str("TARNVIK.INI").c_str(), 0444), 0);
  Pty p({"PICK=3", "TITLE OFF", "SOUND OFF"}, Env());
  EditDoorThree(p);
  ASSERT_TRUE(p.WaitFor("TARNVIK.INI is read-only: not saved")) << p.Dump();
  EXPECT_FALSE(p.Contains("Complete!"));
  p.Send(" ");
  ASSERT_TRUE(p.WaitFor("The door's settings were not saved")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 1);
  EXPECT_EQ(Ini(), before);
  EXPECT_FALSE(dir.Has("TARNVIK.BAK"));
  EXPECT_FALSE(dir.Has("TARNVIK.TMP"));
}

TEST_F(ConfigE2E, FileChangedMeanwhileIsKeptUnderANameOfItsOwn) {
  FirstRun();
  Pty p({"PICK=3", "TITLE OFF", "SOUND OFF"}, Env());
  ASSERT_TRUE(p.WaitFor("Registration Code", 10)) << p.Dump();
  // Another program saves its own version while the door is being edited.
  const std::string theirs = Ini() + "[Frostfjord Trade]\r\nREGISTRATION=THEIRS\r\n\r\n";
  dir.Write("TARNVIK.INI", theirs);
  p.Send("RAVEN-0042\r");
  ASSERT_TRUE(p.WaitFor("Sysop Alias")) << p.Dump();
  p.Send("night owl\r");
  ASSERT_TRUE(p.WaitFor("> 00:00")) << p.Dump();
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor("ANSI Only")) << p.Dump();
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor("TARNVIK.INI was changed by another program; its version is kept as TARNVIK.O01"))
      << p.Dump();
  p.Send(" ");
  ASSERT_TRUE(p.WaitFor("The Installation of this Door is Complete!")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 0);
  EXPECT_EQ(dir.Read("TARNVIK.O01"), theirs);
  EXPECT_EQ(dir.Read("TARNVIK.BAK"), theirs);
  EXPECT_NE(Ini().find("REGISTRATION=RAVEN-0042"), std::string::npos) << Ini();
}

// A file edited by hand, saved by the real program: a header of the
// sysop's own before the doors, a door the list no longer has and a second
// protocol section all come through.
TEST_F(ConfigE2E, HandEditedFileComesThroughASave) {
  const char* lines[] = {"[BBS]", "bbs name=Fjord", "nodes=2", "[Node Settings]", "node2=C:\\N2\\DOOR.SYS",
                         "node2 baud=9600", "node2 lock=LOCKED", "node2 comport=2", "[External Protocols]",
                         "protocol type=Xmodem", "protocol menu letter=X", "protocol batchname=C:\\OLD\\X.BAT",
                         "[CDROMS]", "cdroms=0", "[External Protocols]", "protocol type=Zmodem",
                         "protocol menu letter=Z", "protocol batchname=D:\\NEW\\Z.BAT", " ", "[Retired Door]",
                         "level=7"};
  std::string file;
  for (const char* l : lines) file += std::string(l) + "\r\n";
  dir.Write("TARNVIK.INI", file);
  Pty p({"PICK=3", "TITLE OFF", "SOUND OFF"}, Env());
  EditDoorThree(p);
  ASSERT_TRUE(p.WaitFor("The Installation of this Door is Complete!")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 0);
  const std::string ini = Ini();
  for (const char* kept : {"bbs name=Fjord\r\n", "nodes=2\r\n", "node2 baud=9600\r\n", "node2 lock=LOCKED\r\n",
                           "node2 comport=2\r\n", "node2=C:\\N2\\DOOR.SYS\r\n",
                           "protocol batchname=D:\\NEW\\Z.BAT\r\n"})
    EXPECT_NE(ini.find(kept), std::string::npos) << kept << "\n" << ini;
  EXPECT_NE(ini.find("REGISTRATION=RAVEN-0042\r\n"), std::string::npos) << ini;
  // The retired door's section after the listed door's, as it was.
  size_t listed = ini.find("[Ravenmoor]\r\n"), retired = ini.find("[Retired Door]\r\nlevel=7\r\n\r\n");
  ASSERT_NE(listed, std::string::npos) << ini;
  ASSERT_NE(retired, std::string::npos) << ini;
  EXPECT_LT(listed, retired);
  EXPECT_EQ(dir.Read("TARNVIK.BAK"), file);
}

TEST_F(ConfigE2E, FirstRunThatCannotWriteSaysWhyAndTheReasonStays) {
  // A directory where the temporary file must go: no default file can be made.
  dir.Mkdir("TARNVIK.TMP");
  Pty p({"TITLE OFF", "SOUND OFF"}, Env());
  ASSERT_TRUE(p.WaitFor("No default configuration written", 10)) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 1) << p.Dump();
  EXPECT_FALSE(p.Terminal().AltScreen());
  std::string shown = p.Terminal().Dump();
  EXPECT_NE(shown.find("No default configuration written. TARNVIK.INI not saved"), std::string::npos) << shown;
  EXPECT_NE(shown.find("TARNVIK.TMP"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("old file"), std::string::npos) << shown;
  EXPECT_FALSE(dir.Has("TARNVIK.INI"));
}

}  // namespace
}  // namespace tarn::test
