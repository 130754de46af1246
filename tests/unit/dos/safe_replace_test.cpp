// Replacing a file whole: the saved layout, every step failing, a full and a
// read-only disk, and a saver killed at random moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>

#include "dos/dosfs.h"
#include "support/temp_dir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// What a replace answered: "saved", or the reason of its failure.
template <class T>
std::string Outcome(const Result<T>& s) {
  return s.ok() ? "saved" : s.error().reason;
}

DosFs FsOn(const std::string& dir) {
  return DosFs(
      [dir](const std::string& name) -> std::optional<std::string> {
        if (name == "TARNVIK_DRIVE_C") return dir;
        return std::nullopt;
      },
      dir);
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(SafeReplace, ReplacesKeepingTheOldFileAsBackupAndItsPermissions) {
  TempDir t;
  t.Write("TARNVIK.INI", "old\r\n");
  chmod(t.Str("TARNVIK.INI").c_str(), 0640);
  // Run by root for a BBS user: the file must stay the user's.
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(t.Str("TARNVIK.INI").c_str(), 1234, 2345), 0);
  }
  t.Write("TARNVIK.BAK", "older\r\n");
  DosFs fs = FsOn(t.Str());
  ASSERT_EQ(Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "new\r\n", "TARNVIK.TMP", "TARNVIK.BAK")), "saved");
  EXPECT_EQ(t.Read("TARNVIK.INI"), "new\r\n");
  EXPECT_EQ(t.Read("TARNVIK.BAK"), "old\r\n");
  EXPECT_EQ(Mode(t.Str("TARNVIK.INI")), 0640u);
  if (root) {
    struct stat st {};
    stat(t.Str("TARNVIK.INI").c_str(), &st);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
  }
  EXPECT_EQ(t.List(), (std::vector<std::string>{"TARNVIK.BAK", "TARNVIK.INI"}));
  ASSERT_EQ(Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "newer\r\n", "TARNVIK.TMP", "TARNVIK.BAK")), "saved");
  EXPECT_EQ(t.Read("TARNVIK.INI"), "newer\r\n");
  EXPECT_EQ(t.Read("TARNVIK.BAK"), "new\r\n");
}

TEST(SafeReplace, FirstSaveNamesAndLinks) {
  TempDir t;
  DosFs fs = FsOn(t.Str());
  // No old file: no backup, the name as given.
  ASSERT_EQ(Outcome(fs.SafeReplace("C:\\New.Ini", "a", "TARNVIK.TMP", "TARNVIK.BAK")), "saved");
  EXPECT_EQ(t.List(), std::vector<std::string>{"New.Ini"});
  // Existing names in another case are kept, and a stale temporary file is replaced.
  t.Write("tarnvik.ini", "old");
  t.Write("Tarnvik.Bak", "older");
  t.Write("tarnvik.tmp", "stale");
  ASSERT_EQ(Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "new", "TARNVIK.TMP", "TARNVIK.BAK")), "saved");
  EXPECT_EQ(t.List(), (std::vector<std::string>{"New.Ini", "Tarnvik.Bak", "tarnvik.ini"}));
  EXPECT_EQ(t.Read("tarnvik.ini"), "new");
  EXPECT_EQ(t.Read("Tarnvik.Bak"), "old");
  // A symbolic link: the file it names is replaced, the link stays.
  fs::create_directory(t.Str("real"));
  t.Write("real/conf.ini", "linked");
  fs::create_symlink(t.Str("real/conf.ini"), t.Str("LINK.INI"));
  ASSERT_EQ(Outcome(fs.SafeReplace("C:\\LINK.INI", "through", "TARNVIK.TMP", "TARNVIK.BAK")), "saved");
  EXPECT_TRUE(fs::is_symlink(t.Str("LINK.INI")));
  EXPECT_EQ(t.Read("real/conf.ini"), "through");
  EXPECT_EQ(t.Read("real/TARNVIK.BAK"), "linked");
  // Without a backup name the old file simply goes.
  ASSERT_EQ(Outcome(fs.SafeReplace("C:\\NEW.INI", "b", "X.TMP", "")), "saved");
  EXPECT_EQ(t.Read("New.Ini"), "b");
  EXPECT_FALSE(t.Has("X.TMP"));
}

// Whether a step is `step` on a file named `name` (its path or, for a link
// or rename, its new name); any file for an empty name.
bool IsStep(const FileStep& s, std::string_view step, std::string_view name = {}) {
  auto endsWith = [&](std::string_view p) { return p.size() >= name.size() && p.substr(p.size() - name.size()) == name; };
  return s.step == step && (name.empty() || endsWith(s.path) || endsWith(s.to));
}

// The steps as "step name" or "step name>name", names without their folder.
std::string Named(const FileStep& s) {
  auto base = [](std::string_view p) { return std::string(p.substr(p.find_last_of('/') + 1)); };
  return std::string(s.step) + " " + base(s.path) + (s.to.empty() ? "" : ">" + base(s.to));
}

TEST(SafeReplace, EveryFailingStepLeavesTheOldFileAndItsBackupWhole) {
  struct Case {
    const char* step;
    const char* name;
    int error;
    const char* reason;
  } cases[] = {
      {"create", "TARNVIK.TMP", kDosAccessDenied, "access denied"},
      {"write", "", kDosDiskFull, "the disk is full"},
      {"write", "", kDosWriteProtect, "read-only"},
      {"sync", "", kDosWriteFault, "disk error"},
      {"check", "", kDosWriteFault, "checking"},
      {"backup", "", kDosDiskFull, "the disk is full"},
      {"link", "TARNVIK.BA~", kDosDiskFull, "keeping the old file as TARNVIK.BAK"},  // then copied
      {"rename", "TARNVIK.BAK", kDosAccessDenied, "keeping the old file as TARNVIK.BAK"},
      {"rename", "TARNVIK.INI", kDosAccessDenied, "renaming TARNVIK.TMP to TARNVIK.INI"},
  };
  for (const auto& c : cases) {
    TempDir t;
    t.Write("TARNVIK.INI", "old\r\n");
    t.Write("TARNVIK.BAK", "older\r\n");
    DosFs fs = FsOn(t.Str());
    std::vector<std::string> seen;
    fs.faultHook = [&](const FileStep& s) {
      seen.push_back(Named(s));
      // A failed link is a file system without links; its copy fails here.
      if (std::string(c.step) == "link" && IsStep(s, "write", "TARNVIK.BA~")) return c.error;
      return IsStep(s, c.step, c.name) ? c.error : 0;
    };
    std::string what = std::string(c.step) + " " + c.name;
    std::string msg = Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "new\r\n", "TARNVIK.TMP", "TARNVIK.BAK"));
    EXPECT_NE(msg, "saved") << what;
    EXPECT_EQ(t.Read("TARNVIK.INI"), "old\r\n") << what;
    EXPECT_EQ(t.Read("TARNVIK.BAK"), "older\r\n") << what << ": the failed save cost the backup";
    EXPECT_EQ(t.List(), (std::vector<std::string>{"TARNVIK.BAK", "TARNVIK.INI"})) << what;
    EXPECT_NE(msg.find("TARNVIK.INI not saved"), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
    EXPECT_NE(msg.find("old file is unchanged"), std::string::npos) << msg;
  }
  // The steps in their order: the new backup made under a name of its own,
  // the old one held meanwhile, the new backup put in place, the new file.
  TempDir t;
  t.Write("A.INI", "old");
  t.Write("A.BAK", "older");
  DosFs fs = FsOn(t.Str());
  std::vector<std::string> seen;
  fs.faultHook = [&](const FileStep& s) {
    seen.push_back(Named(s));
    return 0;
  };
  ASSERT_EQ(Outcome(fs.SafeReplace("A.INI", "new", "A.TMP", "A.BAK")), "saved");
  EXPECT_EQ(seen, (std::vector<std::string>{"create A.TMP", "write A.TMP", "sync A.TMP", "check A.TMP",
                                            "backup A.INI>A.BAK", "link A.INI>A.BA~", "link A.BAK>A.BA$",
                                            "rename A.BA~>A.BAK", "rename A.TMP>A.INI", "unlink A.BA$",
                                            "syncdir " + t.path.filename().string()}));
  EXPECT_EQ(t.List(), (std::vector<std::string>{"A.BAK", "A.INI"}));
}

TEST(SafeReplace, BackupIsCopiedWhereLinksAreNotSupported) {
  TempDir t;
  t.Write("TARNVIK.INI", "old");
  chmod(t.Str("TARNVIK.INI").c_str(), 0600);
  DosFs fs = FsOn(t.Str());
  fs.faultHook = [](const FileStep& s) { return s.step == "link" ? kDosAccessDenied : 0; };
  ASSERT_EQ(Outcome(fs.SafeReplace("TARNVIK.INI", "new", "TARNVIK.TMP", "TARNVIK.BAK")), "saved");
  EXPECT_EQ(t.Read("TARNVIK.BAK"), "old");
  EXPECT_EQ(t.Read("TARNVIK.INI"), "new");
  EXPECT_EQ(Mode(t.Str("TARNVIK.BAK")), 0600u);
}

TEST(SafeReplace, RefusesWhatCannotBeSaved) {
  TempDir t;
  fs::create_directory(t.Str("DIR"));
  DosFs fs = FsOn(t.Str());
  std::string msg = Outcome(fs.SafeReplace("C:\\NODIR\\A.INI", "x", "A.TMP", "A.BAK"));
  EXPECT_NE(msg, "saved");
  EXPECT_NE(msg.find("does not exist"), std::string::npos) << msg;
  msg = Outcome(fs.SafeReplace("C:\\DIR", "x", "A.TMP", "A.BAK"));
  EXPECT_NE(msg, "saved");
  msg = Outcome(fs.SafeReplace("C:\\A.INI", "x", "a.ini", "A.BAK"));
  EXPECT_NE(msg, "saved");  // temporary name = the file
  EXPECT_EQ(t.List(), std::vector<std::string>{"DIR"});
}

TEST(SafeReplace, ReadOnlyFileIsNotReplaced) {
  // No write bit for anyone: refused even where the directory would allow
  // the rename (and for root, whom the system lets write anything).
  for (mode_t mode : {0444, 0400, 0555}) {
    TempDir t;
    t.Write("TARNVIK.INI", "old\r\n");
    chmod(t.Str("TARNVIK.INI").c_str(), mode);
    DosFs fs = FsOn(t.Str());
    std::string msg = Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "new\r\n", "TARNVIK.TMP", "TARNVIK.BAK"));
    EXPECT_NE(msg, "saved") << mode;
    EXPECT_EQ(msg, "TARNVIK.INI is read-only: not saved");
    EXPECT_EQ(t.Read("TARNVIK.INI"), "old\r\n");
    EXPECT_EQ(Mode(t.Str("TARNVIK.INI")), mode);
    EXPECT_EQ(t.List(), std::vector<std::string>{"TARNVIK.INI"});
  }
  // One write bit is enough, as for DOS's read-only attribute.
  TempDir t;
  t.Write("TARNVIK.INI", "old\r\n");
  chmod(t.Str("TARNVIK.INI").c_str(), 0464);
  DosFs fs = FsOn(t.Str());
  EXPECT_EQ(Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "new\r\n", "TARNVIK.TMP", "TARNVIK.BAK")), "saved");
}

TEST(SafeReplace, FailedFirstSaveDoesNotSpeakOfAnOldFile) {
  TempDir t;
  DosFs fs = FsOn(t.Str());
  fs.faultHook = [](const FileStep& s) { return s.step == "create" ? kDosAccessDenied : 0; };
  std::string msg = Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "new\r\n", "TARNVIK.TMP", ""));
  EXPECT_NE(msg, "saved");
  EXPECT_NE(msg.find("TARNVIK.INI not saved: access denied"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("old file"), std::string::npos) << msg;
  msg = Outcome(fs.SafeReplace("C:\\NODIR\\A.INI", "x", "A.TMP", ""));
  EXPECT_NE(msg, "saved");
  EXPECT_EQ(msg.find("old file"), std::string::npos) << msg;
}

// The old file is kept under the first of .O01-.O99 no file has in any case;
// with all taken, nothing is saved.
TEST(SafeReplace, KeptVersionTakesTheFirstFreeName) {
  TempDir t;
  t.Write("TARNVIK.INI", "old\r\n");
  for (int k = 1; k <= 99; ++k) {
    std::string n = (k < 10 ? "0" : "") + std::to_string(k);
    if (k != 57) t.Write((k % 2 ? "tarnvik.o" : "TARNVIK.O") + n, "kept\r\n");
  }
  DosFs fs = FsOn(t.Str());
  DosFs::ReplaceOptions keep;
  keep.keepPrefix = "TARNVIK.O";
  auto saved = fs.SafeReplace("C:\\TARNVIK.INI", "new\r\n", "TARNVIK.TMP", "", keep);
  ASSERT_EQ(Outcome(saved), "saved");
  EXPECT_EQ(saved->keptAs, "TARNVIK.O57");
  EXPECT_EQ(t.Read("TARNVIK.O57"), "old\r\n");
  EXPECT_EQ(Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "newer\r\n", "TARNVIK.TMP", "", keep)),
            "TARNVIK.INI not saved: no free name to keep the old file as (TARNVIK.O01 to TARNVIK.O99 are all "
            "taken); the old file is unchanged");
  EXPECT_EQ(t.Read("TARNVIK.INI"), "new\r\n");
}

// A signal that ends the program arriving in the middle of a save: the save
// finishes first, so no temporary file is left and the new file is whole.
TEST(SafeReplace, EndingSignalWaitsForTheSave) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    for (const char* step : {"create", "write", "sync", "check", "keep", "backup", "link", "rename", "unlink",
                             "syncdir"}) {
      TempDir t;
      t.Write("TARNVIK.INI", "old\r\n");
      t.Write("TARNVIK.BAK", "older\r\n");
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        signal(sig, SIG_DFL);
        DosFs fs = FsOn(t.Str());
        fs.faultHook = [&](const FileStep& s) {
          if (s.step == step) kill(getpid(), sig);
          return 0;
        };
        DosFs::ReplaceOptions keep;
        keep.keepPrefix = "TARNVIK.O";
        (void)fs.SafeReplace("C:\\TARNVIK.INI", "new\r\n", "TARNVIK.TMP", "TARNVIK.BAK", keep);
        _exit(0);  // not reached: the signal ends the process once the save is over
      }
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig) << " at " << step;
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_EQ(t.List(), (std::vector<std::string>{"TARNVIK.BAK", "TARNVIK.INI", "TARNVIK.O01"}))
          << strsignal(sig) << " at " << step;
      EXPECT_EQ(t.Read("TARNVIK.INI"), "new\r\n") << strsignal(sig) << " at " << step;
      EXPECT_EQ(t.Read("TARNVIK.BAK"), "old\r\n") << strsignal(sig) << " at " << step;
    }
  }
}

// A small tmpfs: a disk that really fills up and really turns read-only.
class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (mount("tmpfs", t.path.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(t.path.c_str(), MNT_DETACH);
  }
  TempDir t;
  bool mounted = false;
};

TEST_F(SmallDisk, FullDisk) {
  t.Write("TARNVIK.INI", "old\r\n");
  DosFs fs = FsOn(t.Str());
  std::string msg =
      Outcome(fs.SafeReplace("C:\\TARNVIK.INI", std::string(200 * 1024, 'x'), "TARNVIK.TMP", "TARNVIK.BAK"));
  EXPECT_NE(msg, "saved");
  EXPECT_NE(msg.find("the disk is full"), std::string::npos) << msg;
  EXPECT_EQ(t.Read("TARNVIK.INI"), "old\r\n");
  EXPECT_EQ(t.List(), std::vector<std::string>{"TARNVIK.INI"});
  // A plain write reports the full disk when it is closed.
  auto f = fs.Open("C:\\BIG.TXT", OpenMode::Write);
  ASSERT_TRUE(f);
  (void)(*f)->Write(std::string(200 * 1024, 'y'));  // buffered: it may not fail yet
  EXPECT_EQ((*f)->Close().code(), kDosDiskFull);
}

TEST_F(SmallDisk, ReadOnlyDisk) {
  t.Write("TARNVIK.INI", "old\r\n");
  ASSERT_EQ(mount(nullptr, t.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  DosFs fs = FsOn(t.Str());
  std::string msg = Outcome(fs.SafeReplace("C:\\TARNVIK.INI", "new\r\n", "TARNVIK.TMP", "TARNVIK.BAK"));
  EXPECT_NE(msg, "saved");
  EXPECT_NE(msg.find("read-only"), std::string::npos) << msg;
  EXPECT_EQ(t.Read("TARNVIK.INI"), "old\r\n");
  EXPECT_EQ(fs.Open("C:\\NEW.TXT", OpenMode::Write).code(), kDosWriteProtect);
}

// A saver killed at random moments: the file is always one whole version.
TEST(SafeReplace, SurvivesBeingKilledAtAnyMoment) {
  TempDir t;
  const std::string a = std::string(30000, 'a') + "\r\n";
  const std::string b = std::string(50000, 'b') + "\r\n";
  t.Write("TARNVIK.INI", a);
  // Kill within a few saves' time, however fast this build and disk are, so
  // that both versions turn up.
  auto t0 = std::chrono::steady_clock::now();
  {
    DosFs fs = FsOn(t.Str());
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(Outcome(fs.SafeReplace("C:\\TARNVIK.INI", a, "TARNVIK.TMP", "TARNVIK.BAK")), "saved");
  }
  auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) / 4;
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delay(0, std::max(4000, static_cast<int>(perSave.count() * 4)));
  int sawA = 0, sawB = 0;
  for (int round = 0; round < 200; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DosFs fs = FsOn(t.Str());
      for (int i = 0;; ++i) (void)fs.SafeReplace("C:\\TARNVIK.INI", i % 2 ? a : b, "TARNVIK.TMP", "TARNVIK.BAK");
    }
    usleep(static_cast<useconds_t>(delay(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string now = t.Read("TARNVIK.INI");
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    std::string backup = t.Read("TARNVIK.BAK");
    ASSERT_TRUE(backup == a || backup == b) << "round " << round << ": the backup has " << backup.size() << " bytes";
    (now == a ? sawA : sawB)++;
  }
  // Both versions were seen, so saves really were under way when killed.
  EXPECT_GT(sawA, 0);
  EXPECT_GT(sawB, 0);
}

}  // namespace
}  // namespace tarn
