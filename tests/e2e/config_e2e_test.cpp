// TARNVIK.INI guarded end to end: a second TARNSET on the same file, files
// that are no files, a read-only file, a file changed behind the program's
// back and a first run that cannot write, each in the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <filesystem>

#include "support/pty.h"
#include "support/read_fault_file.h"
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

  // Whether rows 23 and 24, read as one text, come to hold `text`.
  static bool MessageShown(Pty& p, const std::string& text) {
    return p.WaitUntil([&] { return (p.Row(23) + p.Row(24)).find(text) != std::string::npos; });
  }
  // The node screen from the menu, its Done focused.
  static void NodeScreenDone(Pty& p) {
    p.Send(key::kEnter);
    ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES")) << p.Dump();
    p.Send(key::kUp);
    ASSERT_TRUE(p.WaitInputRead()) << p.Dump();
    p.Send(key::kDown);
    ASSERT_TRUE(p.WaitFor("to Exit")) << p.Dump();
  }
  // Runs the program as a user no one has (root only), through setpriv.
  static PtyOptions AsAnotherUser(std::vector<std::string>& args) {
    uid_t other = 4242;
    while (getpwuid(other)) ++other;
    const std::string id = std::to_string(other);
    args.insert(args.begin(), {"--reuid=" + id, "--regid=" + id, "--clear-groups", TARNSET_BINARY});
    PtyOptions o;
    o.binary = "/usr/bin/setpriv";
    return o;
  }
  void OpenToAnotherUser() const {
    fs::permissions(dir.path, fs::perms::all);
    for (const auto& e : fs::directory_iterator(dir.path))
      fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
  }

  TempDir dir;
};

TEST_F(ConfigE2E, SecondTarnsetOnTheSameFileIsTurnedAway) {
  Pty a({"TITLE OFF", "SOUND OFF"}, Env());
  ASSERT_TRUE(a.WaitFor("Configure Your BBS Node Settings", 10)) << a.Dump();
  const std::string before = Ini();
  // Its process, its terminal (the first one's pseudo-terminal) and since when.
  const std::string message = "TARNVIK.INI is in use by another TARNSET (process " + std::to_string(a.Pid()) + " on /dev/pts/";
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
    // The words as read, wherever the message breaks its rows.
    std::string words;
    for (char c : b.Terminal().Dump())
      if (!((c == ' ' || c == '\n') && (words.empty() || words.back() == ' '))) words += c == '\n' ? ' ' : c;
    EXPECT_NE(words.find(message), std::string::npos) << words;
    EXPECT_NE(words.find(", started 20"), std::string::npos) << words;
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
  // No sysop line, a comment of the sysop's own, and the single space before
  // the doors stripped to an empty line by an editor.
  const char* lines[] = {"[BBS]", "; Fjord BBS, the sysop's notes", "bbs name=Fjord", "nodes=2", "[Node Settings]",
                         "node2=C:\\N2\\DOOR.SYS", "node2 baud=9600", "node2 lock=LOCKED", "node2 comport=2",
                         "[External Protocols]", "protocol type=Xmodem", "protocol menu letter=X",
                         "protocol batchname=C:\\OLD\\X.BAT", "[CDROMS]", "cdroms=0", "[External Protocols]",
                         "protocol type=Zmodem", "protocol menu letter=Z", "protocol batchname=D:\\NEW\\Z.BAT", "",
                         "[Retired Door]", "BBS NAME=Retired", "level=7"};
  std::string file;
  for (const char* l : lines) file += std::string(l) + "\r\n";
  dir.Write("TARNVIK.INI", file);
  Pty p({"PICK=3", "TITLE OFF", "SOUND OFF"}, Env());
  EditDoorThree(p);
  ASSERT_TRUE(p.WaitFor("The Installation of this Door is Complete!")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 0);
  const std::string ini = Ini();
  for (const char* kept : {"[BBS SETUP]\r\n; Fjord BBS, the sysop's notes\r\nbbs name=Fjord\r\n", "nodes=2\r\n",
                           "node2 baud=9600\r\n", "node2 lock=LOCKED\r\n", "node2 comport=2\r\n",
                           "node2=C:\\N2\\DOOR.SYS\r\n", "protocol batchname=D:\\NEW\\Z.BAT\r\n", "sysop=\r\n",
                           "\r\n \r\n["})
    EXPECT_NE(ini.find(kept), std::string::npos) << kept << "\n" << ini;
  EXPECT_EQ(ini.find("bbs name=Retired"), std::string::npos) << "a retired door's key stays its own\n" << ini;
  EXPECT_NE(ini.find("REGISTRATION=RAVEN-0042\r\n"), std::string::npos) << ini;
  // The retired door's section after the listed door's, as it was.
  size_t listed = ini.find("[Ravenmoor]\r\n"), retired = ini.find("[Retired Door]\r\nBBS NAME=Retired\r\nlevel=7\r\n\r\n");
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

// A read that fails part-way (here, the first) is no end of the file: the
// screens say which file and why, and no Done saves over it.
TEST_F(ConfigE2E, ReadFaultIsSaidAndNothingIsSavedOverIt) {
  FirstRun();
  const std::string before = Ini();
  {
    ReadFaultFile faulty(dir.Str("TARNVIK.INI"));
    if (!faulty.ok()) GTEST_SKIP() << "needs root to make a file that cannot be read";
    Pty p({"TITLE OFF", "SOUND OFF"}, Env());
    ASSERT_TRUE(MessageShown(p, dir.Str("TARNVIK.INI") + " cannot be read (read fault). Nothing is saved over it."))
        << p.Dump();
    p.Send(" ");
    ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
    NodeScreenDone(p);
    p.Send(key::kEnter);
    ASSERT_TRUE(MessageShown(p, "TARNVIK.INI not saved: it could not be read when TARNSET started")) << p.Dump();
    p.Send(" ");
    p.Escape();
    EXPECT_EQ(p.WaitExit(10), 0) << p.Dump();
    // A door file that cannot be read: the run ends at once, saying so.
    ReadFaultFile dat(dir.Str("TARNVIK.DAT"));
    ASSERT_TRUE(dat.ok());
    Pty q({"TITLE OFF", "SOUND OFF"}, Env());
    EXPECT_EQ(q.WaitExit(10), 1) << q.Dump();
    EXPECT_NE(q.Terminal().Dump().find("TARNVIK.DAT cannot be read (read fault)"), std::string::npos)
        << q.Terminal().Dump();
  }
  EXPECT_EQ(Ini(), before);
  EXPECT_FALSE(dir.Has("TARNVIK.BAK"));
}

// A failed Done stays on the screen with its reason until a key, well past
// the three seconds of a message; the screen and its edits stay, and the
// sysop leaves on purpose.
TEST_F(ConfigE2E, AFailedSaveStaysOnTheScreenUntilAKey) {
  FirstRun();
  const std::string before = Ini();
  ASSERT_EQ(chmod(dir.Str("TARNVIK.INI").c_str(), 0444), 0);
  Pty p({"TITLE OFF", "SOUND OFF"}, Env());
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  NodeScreenDone(p);
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("TARNVIK.INI is read-only: not saved")) << p.Dump();
  p.Hold(4.5);  // past the three seconds a plain message stays
  EXPECT_TRUE(p.Contains("TARNVIK.INI is read-only: not saved")) << p.Dump();
  p.Send(" ");
  ASSERT_TRUE(p.WaitGone("TARNVIK.INI is read-only: not saved")) << p.Dump();
  EXPECT_TRUE(p.Contains("to Exit")) << "still on the node screen\n" << p.Dump();
  EXPECT_FALSE(p.Contains("Configure Your BBS Node Settings")) << p.Dump();
  // Done again: still not saved, still said.
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("TARNVIK.INI is read-only: not saved")) << p.Dump();
  p.Send(" ");
  p.Escape();
  EXPECT_EQ(p.WaitExit(10), 0) << p.Dump();
  EXPECT_EQ(Ini(), before);
  EXPECT_FALSE(dir.Has("TARNVIK.BAK"));
  EXPECT_FALSE(dir.Has("TARNVIK.TMP"));
}

// Another program's version, kept under a name of its own, is still there
// after the next save of the session; the backup moves on.
TEST_F(ConfigE2E, AKeptVersionOutlivesTheNextSave) {
  FirstRun();
  Pty p({"TITLE OFF", "SOUND OFF"}, Env());
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  const std::string theirs = Ini() + "[Frostfjord Trade]\r\nREGISTRATION=THEIRS\r\n\r\n";
  dir.Write("TARNVIK.INI", theirs);
  NodeScreenDone(p);
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("its version is kept as TARNVIK.O01")) << p.Dump();
  p.Send(" ");
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  const std::string ours = Ini();
  NodeScreenDone(p);
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  Leave(p);
  EXPECT_EQ(p.WaitExit(10), 0) << p.Dump();
  EXPECT_EQ(dir.Read("TARNVIK.O01"), theirs);
  EXPECT_EQ(dir.Read("TARNVIK.BAK"), ours);
}

// What stands in TARNVIK.LCK's place and cannot be a lock file ends the run
// (status 1) with the reason: the lock is never skipped in silence.
TEST_F(ConfigE2E, ALockFileThatCannotBeUsedEndsTheRun) {
  FirstRun();
  const std::string before = Ini();
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* says;
  } cases[] = {
      {"a link", [&] { fs::create_symlink(dir.Str("ELSEWHERE"), dir.Str("TARNVIK.LCK")); },
       "TARNVIK.LCK is a symbolic link; no lock is taken"},
      {"a FIFO", [&] { mkfifo(dir.Str("TARNVIK.LCK").c_str(), 0666); }, "TARNVIK.LCK is a FIFO, not a lock file"},
      {"a directory", [&] { dir.Mkdir("TARNVIK.LCK"); }, "TARNVIK.LCK is a directory, not a lock file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    for (const char* pick : {"TITLE OFF", "PICK=3"}) {
      Pty p({pick, "SOUND OFF"}, Env());
      EXPECT_EQ(p.WaitExit(10), 1) << p.Dump();
      EXPECT_NE(p.Terminal().Dump().find(c.says), std::string::npos) << p.Terminal().Dump();
      EXPECT_FALSE(p.Terminal().AltScreen());
    }
    fs::remove(dir.Str("TARNVIK.LCK"));
  }
  EXPECT_FALSE(dir.Has("ELSEWHERE"));
  EXPECT_EQ(Ini(), before);
  // Another user's lock file, left by a run that is gone: not ours to take.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a second user";
  OpenToAnotherUser();
  dir.Write("TARNVIK.LCK", "123\n");
  chmod(dir.Str("TARNVIK.LCK").c_str(), 0644);
  std::vector<std::string> args = {"TITLE OFF", "SOUND OFF"};
  PtyOptions o = AsAnotherUser(args);
  Pty p(args, Env(), o);
  EXPECT_EQ(p.WaitExit(10), 1) << p.Dump();
  EXPECT_NE(p.Terminal().Dump().find("TARNVIK.LCK is another user's, left by a TARNSET no"), std::string::npos)
      << p.Terminal().Dump();
  EXPECT_EQ(dir.Read("TARNVIK.LCK"), "123\n");
}

// A link planted where TARNVIK.KEY goes does not make the first run write
// the file it leads to.
TEST_F(ConfigE2E, FirstRunWritesNothingThroughAPlantedLink) {
  dir.Write("VICTIM", "precious\n");
  fs::create_symlink(dir.Str("VICTIM"), dir.Str("TARNVIK.KEY"));
  FirstRun();
  EXPECT_EQ(dir.Read("VICTIM"), "precious\n");
  EXPECT_FALSE(fs::is_symlink(dir.path / "TARNVIK.KEY"));
  EXPECT_EQ(dir.Read("TARNVIK.KEY").size(), 12u) << "mm-dd-yyyy and CR LF";
}

// A user who may write the directory but not root's TARNVIK.INI does not
// replace it: refused as a read-only file is, the file still root's.
TEST_F(ConfigE2E, FileThisUserMayNotWriteIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a second user";
  FirstRun();
  const std::string before = Ini();
  OpenToAnotherUser();
  std::vector<std::string> args = {"PICK=3", "TITLE OFF", "SOUND OFF"};
  PtyOptions o = AsAnotherUser(args);
  Pty p(args, Env(), o);
  EditDoorThree(p);
  ASSERT_TRUE(p.WaitFor("TARNVIK.INI is not writable for you: not saved")) << p.Dump();
  p.Send(" ");
  ASSERT_TRUE(p.WaitFor("The door's settings were not saved")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 1) << p.Dump();
  EXPECT_EQ(Ini(), before);
  struct stat st {};
  ASSERT_EQ(stat(dir.Str("TARNVIK.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_FALSE(dir.Has("TARNVIK.BAK"));
  EXPECT_FALSE(dir.Has("TARNVIK.TMP"));
}

// Another name of TARNVIK.INI (a hard link in a door's directory) keeps the
// old settings after a save: the program says so.
TEST_F(ConfigE2E, AnotherNameOfTheFileIsSaid) {
  FirstRun();
  const std::string before = Ini();
  dir.Mkdir("DOOR");
  fs::create_hard_link(dir.path / "TARNVIK.INI", dir.path / "DOOR" / "TARNVIK.INI");
  Pty p({"PICK=3", "TITLE OFF", "SOUND OFF"}, Env());
  EditDoorThree(p);
  ASSERT_TRUE(p.WaitFor("TARNVIK.INI has another name (a hard link), which keeps the old version")) << p.Dump();
  p.Send(" ");
  ASSERT_TRUE(p.WaitFor("The Installation of this Door is Complete!")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 0);
  EXPECT_EQ(dir.Read("DOOR/TARNVIK.INI"), before);
  EXPECT_NE(Ini().find("REGISTRATION=RAVEN-0042"), std::string::npos);
}

}  // namespace
}  // namespace tarn::test
