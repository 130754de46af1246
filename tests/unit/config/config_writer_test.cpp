// The configuration writer: the layout of a save, the old file as template,
// round trips, and the safe save (backup kept, old file whole on any fault).
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "config_test_util.h"
#include "dos/dosfs.h"

namespace tarn::test {
namespace {

using Lines = std::vector<std::string>;

Lines Cat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The eight COM port lines of an untouched configuration.
const Lines kEmptyComPorts = {"comport1 irq=", "comport1 base=", "comport2 irq=", "comport2 base=",
                              "comport3 irq=", "comport3 base=", "comport4 irq=", "comport4 base="};

Lines EmptyProtocols() {
  Lines out = {"", "[EXTERNAL PROTOCOLS]"};
  for (int i = 0; i < 9; ++i) out.insert(out.end(), {"protocol type=", "protocol menu letter=", "protocol batchname=\\"});
  return out;
}

struct LayoutCase {
  const char* what;
  Lines doors;  // door list
  Lines old;
  std::function<void(SetupConfig&)> edit;
  Lines expected;
};

TEST(ConfigWriterLayout, OldFileIsTheTemplate) {
  const LayoutCase cases[] = {
      {"the same key on two lines twice; twice on one line once",
       {},
       {"nodes=0", "sysop=a", "x sysop=b sysop=c"},
       [](SetupConfig& c) { c.sysop = "Jo"; },
       Cat({{"[BBS SETUP]", "nodes=0"}, kEmptyComPorts, {"sysop=Jo", "sysop=Jo", " "}})},
      {"keys in the old file's order, one line's keys in the fixed order",
       {},
       {"sysop=1 bbs name=2", "nodes=0", "bbs version=3"},
       [](SetupConfig& c) {
         c.bbsName = "N";
         c.sysop = "S";
         c.bbsVersion = "V";
       },
       Cat({{"[BBS SETUP]", "bbs name=N", "sysop=S", "nodes=0"}, kEmptyComPorts, {"bbs version=V", " "}})},
      {"keys in capitals are saved (in lower case)",
       {},
       {"BBS NAME=x", "Bbs Type=y", "NODES=1"},
       [](SetupConfig& c) {
         c.nodeCount = "1";
         c.bbsName = "x";
         c.bbsType = "y";
         c.nodes[1] = {"P", "B", "L", "C"};
       },
       Cat({{"[BBS SETUP]", "bbs name=x", "bbs type=y", "nodes=1", "node1 baud=B", "node1 lock=L", "node1 comport=C",
             "node1=P"},
            kEmptyComPorts,
            {" "}})},
      {"fewer nodes drop the others from the file",
       {},
       {"nodes=4"},
       [](SetupConfig& c) {
         c.nodeCount = "2";
         for (int n = 1; n <= 4; ++n) c.nodes[n] = {"P" + std::to_string(n), "B", "L", "1"};
       },
       Cat({{"[BBS SETUP]", "nodes=2", "node1 baud=B", "node1 lock=L", "node1 comport=1", "node1=P1", "node2 baud=B",
             "node2 lock=L", "node2 comport=1", "node2=P2"},
            kEmptyComPorts,
            {" "}})},
      {"a node count above the table writes the table",
       {},
       {"nodes=1"},
       [](SetupConfig& c) {
         c.nodeCount = "250";
         c.nodes[99].path = "LAST";
       },
       {}},  // checked below by size
      {"without a nodes line, node and COM port lines follow the BBS values",
       {},
       {"[BBS]", "bbs name=x", "node1=p", "comport1 irq=4", "[External Protocols]", "[CDROMS]", "cdroms=0"},
       [](SetupConfig& c) {
         c.nodeCount = "1";
         c.bbsName = "x";
         c.nodes[1].path = "p";
         c.comPorts[1].irq = "4";
       },
       Cat({{"[BBS SETUP]", "bbs name=x", "nodes=1", "node1 baud=", "node1 lock=", "node1 comport=", "node1=p",
             "comport1 irq=4"},
            Lines(kEmptyComPorts.begin() + 1, kEmptyComPorts.end()),
            EmptyProtocols(),
            {"", "[CDROMS]", "cdroms=0", " "}})},
      {"without a nodes line or another section, before the single-space line",
       {},
       {"sysop=a"},
       [](SetupConfig& c) {
         c.nodeCount = "1";
         c.sysop = "a";
       },
       Cat({{"[BBS SETUP]", "sysop=a", "nodes=1", "node1 baud=", "node1 lock=", "node1 comport=", "node1="},
            kEmptyComPorts,
            {" "}})},
      {"no protocol header and no CD-ROM header: neither section",
       {},
       {"nodes=0"},
       [](SetupConfig& c) {
         c.protocols[1].type = "Zmodem";
         c.cdroms[1] = {"V", "N", "D", "1", "2", "F", "T"};
       },
       Cat({{"[BBS SETUP]", "nodes=0"}, kEmptyComPorts, {" "}})},
      {"a BBS key after the CD-ROM section is written there",
       {},
       {"nodes=0", "[CDROMS]", "cdroms=0", "sysop=x"},
       [](SetupConfig& c) { c.sysop = "S"; },
       Cat({{"[BBS SETUP]", "nodes=0"}, kEmptyComPorts, {"", "[CDROMS]", "cdroms=0", "sysop=S", " "}})},
      {"door-section lines write nothing, door texts follow the single-space line, an unlisted door's section "
       "after them",
       {"Door"},
       {"nodes=0", " ", "[Door]", "sysop=x", "nodes=5", "title=[CDROMS] x", "[Gone]",
        "bbs name=y"},
       [](SetupConfig& c) {
         c.sysop = "S";
         c.bbsName = "N";
         c.doorTexts[1] = "[Door]\r\nsysop=x\r\n";
       },
       Cat({{"[BBS SETUP]", "nodes=0"}, kEmptyComPorts, {" ", "[Door]", "sysop=x", "", "[Gone]", "bbs name=y", ""}})},
      {"every door text, each followed by an empty line",
       {"A", "B"},
       {"nodes=0"},
       [](SetupConfig& c) {
         c.doorTexts[2] = "[B]\r\nb=2\r\n";
         c.doorTexts[1] = "[A]\r\na=1\r\n";
         c.doorTexts[150] = "[Z]\r\n";
       },
       Cat({{"[BBS SETUP]", "nodes=0"}, kEmptyComPorts, {" ", "[A]", "a=1", "", "[B]", "b=2", "", "[Z]", ""}})},
      {"complete CD-ROM records only, renumbered; no drive means OFFLINE",
       {},
       {"nodes=0", "[CDROMS]"},
       [](SetupConfig& c) {
         c.cdroms[1] = {"V1", "One", "", "10", "20", "C:\\T1", "T1"};
         c.cdroms[2] = {"V2", "Two", "E", "10", "20", "C:\\T2", ""};
         c.cdroms[3] = {"", "Three", "F", "11", "21", "C:\\T3", "T3"};
       },
       Cat({{"[BBS SETUP]", "nodes=0"},
            kEmptyComPorts,
            {"", "[CDROMS]", "cdroms=2", "volume=V1", "cdrom name=One", "cdrom drive letter=OFFLINE",
             "view directory level=10", "download level=20", "cdtype filepath=C:\\T1", "cdtype=T1", "volume=",
             "cdrom name=Three", "cdrom drive letter=F", "view directory level=11", "download level=21",
             "cdtype filepath=C:\\T3", "cdtype=T3", " "}})},
  };
  for (const auto& c : cases) {
    SetupConfig cfg;
    int i = 0;
    for (const auto& d : c.doors) cfg.doorNames[++i] = DoorEntry(d);
    cfg.doorCount = i;
    cfg.nodeCount = "0";
    c.edit(cfg);
    Lines got = CrLfLines(BuildConfigText(cfg, c.old));
    if (c.expected.empty()) {
      // The table stops at node 99; the count stays as it was.
      ASSERT_EQ(got.size(), 1 + 1 + 99 * 4 + 8 + 1u) << c.what;
      EXPECT_EQ(got[1], "nodes=250");
      EXPECT_EQ(got[1 + 99 * 4], "node99=LAST");
      continue;
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(ConfigWriterLayout, PrepareCdromSection) {
  SetupConfig cfg;
  cfg.cdroms[7] = {"", "N", "", "1", "2", "F", "T"};
  cfg.cdroms[9] = {"", "N", "G", "1", "", "F", "T"};
  cfg.cdromCount = "12";
  PrepareCdromSection(cfg);
  EXPECT_EQ(cfg.cdromCount, "1");
  EXPECT_EQ(cfg.cdroms[7].driveLetter, "OFFLINE");
  EXPECT_EQ(cfg.cdroms[9].driveLetter, "G");
  EXPECT_EQ(cfg.cdroms[50].driveLetter, "OFFLINE");  // every entry, used or not
  EXPECT_EQ(cfg.cdroms[7].volume, "");
}

TEST_F(ConfigTest, SaveOfTheDefaultFileLineByLine) {
  ReadConfig(run.config);
  ASSERT_TRUE(WriteConfig(run.config).saved);
  Lines expected = {"[BBS SETUP]", "bbs name=", "bbs type=GAP", "bbs data=DOOR.SYS", "bbs version=6/S", "sysop=",
                    "nodes=1", "node1 baud=AUTO", "node1 lock=NO LOCK", "node1 comport=1", "node1=",
                    "comport1 irq=4", "comport1 base=03F8", "comport2 irq=3", "comport2 base=02F8", "comport3 irq=4",
                    "comport3 base=03E8", "comport4 irq=3", "comport4 base=02E8", "", "[EXTERNAL PROTOCOLS]",
                    "protocol type=Xmodem", "protocol menu letter=X", "protocol batchname=C:\\TARNVIK\\EXTSX.BAT",
                    "protocol type=Xmodem 1K", "protocol menu letter=1",
                    "protocol batchname=C:\\TARNVIK\\EXTS1.BAT", "protocol type=Xmodem 1K-G",
                    "protocol menu letter=F", "protocol batchname=C:\\TARNVIK\\EXTSF.BAT",
                    "protocol type=Ymodem-G", "protocol menu letter=G", "protocol batchname=C:\\TARNVIK\\EXTSG.BAT",
                    "protocol type=Zmodem", "protocol menu letter=Z", "protocol batchname=C:\\TARNVIK\\EXTSZ.BAT",
                    "protocol type=HS-Link", "protocol menu letter=H", "protocol batchname=C:\\TARNVIK\\EXTSH.BAT"};
  for (int i = 7; i <= 9; ++i)
    expected.insert(expected.end(), {"protocol type=", "protocol menu letter=", "protocol batchname=C:\\TARNVIK\\"});
  expected.insert(expected.end(), {"", "[CDROMS]", "cdroms=0", " "});
  Lines got = IniLines();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
  // The file before the save is the backup; nothing temporary is left.
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.BAK"), Join(DefaultConfigLines('C')));
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.TMP"));
}

void ExpectSameConfig(const SetupConfig& a, const SetupConfig& b) {
  EXPECT_EQ(a.bbsName, b.bbsName);
  EXPECT_EQ(a.bbsType, b.bbsType);
  EXPECT_EQ(a.bbsData, b.bbsData);
  EXPECT_EQ(a.bbsVersion, b.bbsVersion);
  EXPECT_EQ(a.sysop, b.sysop);
  EXPECT_EQ(a.nodeCount, b.nodeCount);
  for (int n = 1; n <= kMaxNodes; ++n) {
    EXPECT_EQ(a.nodes[n].path, b.nodes[n].path) << "node " << n;
    EXPECT_EQ(a.nodes[n].baud, b.nodes[n].baud) << "node " << n;
    EXPECT_EQ(a.nodes[n].lock, b.nodes[n].lock) << "node " << n;
    EXPECT_EQ(a.nodes[n].comPort, b.nodes[n].comPort) << "node " << n;
  }
  for (int n = 1; n <= kMaxComPorts; ++n) {
    EXPECT_EQ(a.comPorts[n].irq, b.comPorts[n].irq);
    EXPECT_EQ(a.comPorts[n].base, b.comPorts[n].base);
  }
  EXPECT_EQ(a.batchDirectory, b.batchDirectory);
  for (int i = 1; i <= kMaxProtocols; ++i) {
    EXPECT_EQ(a.protocols[i].type, b.protocols[i].type) << "protocol " << i;
    EXPECT_EQ(a.protocols[i].menuLetter, b.protocols[i].menuLetter) << "protocol " << i;
    EXPECT_EQ(a.protocols[i].batchName, b.protocols[i].batchName) << "protocol " << i;
  }
  EXPECT_EQ(a.cdromCount, b.cdromCount);
  // Records past the count are not in the file (a save marks them OFFLINE in memory).
  for (int n = 1; n <= TextToNumber(b.cdromCount) && n <= kMaxCdroms; ++n) {
    const CdromEntry &x = a.cdroms[n], &y = b.cdroms[n];
    EXPECT_EQ(x.volume + x.name + x.driveLetter + x.viewLevel + x.downloadLevel + x.typeFilePath + x.type,
              y.volume + y.name + y.driveLetter + y.viewLevel + y.downloadLevel + y.typeFilePath + y.type)
        << "CD-ROM " << n;
  }
  for (int d = 1; d <= kMaxDoorTexts; ++d) EXPECT_EQ(a.doorTexts[d], b.doorTexts[d]) << "door " << d;
}

// Reads TARNVIK.INI into a fresh run with the same door list.
SetupConfig ReadBack(ScriptedHost& host, const tarn::Session& from) {
  tarn::Session fresh(host);
  fresh.config.ProgramDir = from.config.ProgramDir;
  fresh.config.ConfigPath = from.config.ConfigPath;
  fresh.config.cfg.doorCount = from.config.cfg.doorCount;
  fresh.config.cfg.doorNames = from.config.cfg.doorNames;
  ReadConfig(fresh.config);
  return fresh.config.cfg;
}

TEST_F(ConfigTest, RoundTripOfTheDefaultFile) {
  ReadConfig(run.config);
  ASSERT_TRUE(WriteConfig(run.config).saved);
  std::string first = Ini();
  SetupConfig back = ReadBack(host, run);
  ExpectSameConfig(back, run.config.cfg);
  ASSERT_TRUE(WriteConfig(run.config).saved);
  EXPECT_EQ(Ini(), first);  // a saved file saves to itself
}

TEST_F(ConfigTest, RoundTripOfAMaximalFile) {
  ReadConfig(run.config);  // the default file is the template
  FillMaximalConfig(run.config.cfg);
  ASSERT_TRUE(WriteConfig(run.config).saved);
  Lines lines = IniLines();
  EXPECT_EQ(lines.size(), 1u + 6 + 99 * 4 + 8 + 1 + 1 + 27 + 1 + 2 + 50 * 7 + 1 + 100 * 22);
  SetupConfig back = ReadBack(host, run);
  ExpectSameConfig(back, run.config.cfg);
  std::string first = Ini();
  ASSERT_TRUE(WriteConfig(run.config).saved);
  EXPECT_EQ(Ini(), first);
}

// A save never loses what was read from a hand-edited file.
TEST_F(ConfigTest, HandEditedFileKeepsEveryValueThroughASave) {
  Doors({"Poker"});
  const Lines file = {"[bbs]", "BBS NAME=Capital Board", "SYSOP=Big Jo", "node1=C:\\N1\\DOOR.SYS",
                      "node1 baud=2400", "COMPORT2 IRQ=7", "[External Protocols]", "protocol type=Xmodem",
                      "protocol menu letter=X", "protocol batchname=C:\\P\\X.BAT", "", "broken line",
                      "protocol type=Zmodem", "protocol menu letter=Z", "protocol batchname=C:\\P\\Z.BAT", "[CDROMS]",
                      "cdroms=0", " ", "[Poker]", "sysop=card shark", "nodes=8"};
  Read(file);
  SetupConfig before = run.config.cfg;
  EXPECT_EQ(before.bbsName, "Capital Board");
  EXPECT_EQ(before.protocols[2].type, "Zmodem");
  ASSERT_TRUE(WriteConfig(run.config).saved);
  SetupConfig after = ReadBack(host, run);
  ExpectSameConfig(after, before);
  Lines saved = IniLines();
  // Door lines stay the door's: no BBS line was written among them.
  auto space = std::find(saved.begin(), saved.end(), " ");
  ASSERT_NE(space, saved.end());
  EXPECT_EQ(Lines(space, saved.end()), (Lines{" ", "[Poker]", "sysop=card shark", "nodes=8", ""}));
  EXPECT_EQ(std::count(saved.begin(), saved.end(), "nodes=1"), 1);
}

TEST_F(ConfigTest, VanishedFileIsSavedInTheDefaultLayout) {
  ReadConfig(run.config);
  run.config.cfg.sysop = "Jo";
  std::filesystem::remove(host.Dir() / "TARNVIK" / "TARNVIK.INI");
  ASSERT_TRUE(WriteConfig(run.config).saved);
  Lines lines = IniLines();
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[5], "sysop=Jo");
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.BAK"));
}

// Each step of the save failing in turn: the old file stays whole.
TEST_F(ConfigTest, FaultAtAnyStepKeepsTheOldFile) {
  WriteIni(DefaultConfigLines('C'));
  ReadConfig(run.config);
  const std::string old = Ini();
  run.config.cfg.sysop = "Changed";
  for (const char* fault : {"create", "write", "sync", "check", "backup", "rename"}) {
    for (int error : {kDosDiskFull, kDosAccessDenied, kDosWriteFault}) {
      std::vector<std::string> seen;
      host.Files().faultHook = [&](const std::string& step) {
        seen.push_back(step);
        return step == fault ? error : 0;
      };
      run.pc.con.ClearText();
      double start = host.Now();
      const ConfigSave save = WriteConfig(run.config);
      EXPECT_FALSE(save.saved) << fault;
      EXPECT_NE(std::find(seen.begin(), seen.end(), fault), seen.end()) << fault << " never reached";
      EXPECT_EQ(Ini(), old) << fault;
      EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.TMP")) << fault;
      // The save only says why; it neither draws nor waits.
      EXPECT_FALSE(save.failure.empty()) << fault;
      EXPECT_EQ(save.Message(), save.failure) << fault;
      EXPECT_EQ(run.pc.con.Text(24, 1, 80), std::string(80, ' ')) << fault;
      EXPECT_EQ(host.Now(), start) << fault;
      // Told on screen, then a pause to read it.
      EXPECT_FALSE(ShowSaveResult(run.pc, run.sound, save)) << fault;
      EXPECT_EQ(run.pc.con.At(24, 1).attr, MakeAttr(15, 4)) << fault;
      EXPECT_EQ(MessageRows(), save.failure) << fault;
      EXPECT_GE(host.Now() - start, 3.0) << fault;
    }
  }
  host.Files().faultHook = nullptr;
  EXPECT_TRUE(WriteConfig(run.config).saved);
  EXPECT_EQ(IniLines()[5], "sysop=Changed");
}

TEST_F(ConfigTest, KeyEndsTheFailureMessageAndIsTaken) {
  ReadConfig(run.config);
  run.pc.ColorMode = 0;
  host.Files().faultHook = [](const std::string& step) { return step == "write" ? kDosDiskFull : 0; };
  host.At(1.0).Key(27, 1);
  double start = host.Now();
  EXPECT_FALSE(SaveShown());
  EXPECT_LT(host.Now() - start, 2.0);
  EXPECT_FALSE(host.KeyWaiting());
  EXPECT_EQ(run.pc.con.At(24, 1).attr, MakeAttr(0, 7));
  EXPECT_EQ(host.bells, 1);
}

// Makes a directory unwritable: permissions for a user, the immutable flag
// for root (whom permissions do not stop). False when neither can be had.
bool LockDirectory(const std::filesystem::path& dir, bool lock) {
  if (geteuid() != 0) {
    namespace fs = std::filesystem;
    fs::permissions(dir, lock ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
    return true;
  }
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = lock ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

TEST_F(ConfigTest, ReadOnlyDirectoryKeepsTheOldFile) {
  ReadConfig(run.config);
  const std::string old = Ini();
  const auto dir = host.Dir() / "TARNVIK";
  if (!LockDirectory(dir, true)) GTEST_SKIP() << "cannot make a directory read-only here";
  run.config.cfg.sysop = "x";
  bool saved = WriteConfig(run.config).saved;
  LockDirectory(dir, false);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Ini(), old);
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.TMP"));
}

// A process saving in a loop, killed at random moments: TARNVIK.INI is
// always one whole file, the old one or the new one.
TEST_F(ConfigTest, KilledWhileSavingLeavesAWholeFile) {
  ReadConfig(run.config);
  FillMaximalConfig(run.config.cfg);
  run.config.cfg.sysop = "A";
  ASSERT_TRUE(WriteConfig(run.config).saved);
  const std::string fileA = Ini();
  run.config.cfg.sysop = "B";
  ASSERT_TRUE(WriteConfig(run.config).saved);
  const std::string fileB = Ini();
  ASSERT_NE(fileA, fileB);

  std::mt19937 rng(7);
  for (int round = 0; round < 25; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      for (int i = 0;; ++i) {
        run.config.cfg.sysop = i % 2 ? "A" : "B";
        WriteConfig(run.config);
        if (i == 0 && write(pipeFds[1], "s", 1) != 1) _exit(1);
      }
    }
    close(pipeFds[1]);
    // Once the child is saving, kill it at a random moment of its loop.
    char c;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    close(pipeFds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string now = Ini();
    ASSERT_TRUE(now == fileA || now == fileB) << "round " << round << ": " << now.size() << " bytes";
  }
}

// Door sections of doors TARNVIK.DAT does not list are that door's own data:
// written back after the listed doors' sections, in their old order.
TEST_F(ConfigTest, SectionsOfUnlistedDoorsAreKept) {
  Doors({"Poker", "Chess"});
  const Lines file = {"[BBS SETUP]", "nodes=0", "[CDROMS]", "cdroms=0", " ", "[Dropped Door]", "level=3",
                      "", "[Chess]", "board=8", "[Poker]", "ante=5", "[Door 101]", "sysop=x", "[Old Door]",
                      "name=kept"};
  Read(file);
  run.config.cfg.doorTexts[2] = "[Chess]\r\nboard=10\r\n";
  ASSERT_TRUE(WriteConfig(run.config).saved);
  Lines saved = IniLines();
  auto space = std::find(saved.begin(), saved.end(), " ");
  ASSERT_NE(space, saved.end());
  EXPECT_EQ(Lines(space, saved.end()),
            (Lines{" ", "[Poker]", "ante=5", "", "[Chess]", "board=10", "", "[Dropped Door]", "level=3", "",
                   "[Door 101]", "sysop=x", "", "[Old Door]", "name=kept", ""}));
  EXPECT_EQ(run.config.cfg.sysop, "");  // still no BBS value taken from a door's lines
  // A second save changes nothing more.
  const std::string once = Ini();
  ASSERT_TRUE(WriteConfig(run.config).saved);
  EXPECT_EQ(Ini(), once);
}

// Another program saved the file after it was read: the save goes ahead,
// the other version is TARNVIK.BAK and the message line says so.
TEST_F(ConfigTest, FileChangedSinceReadingIsKeptAsTheBackup) {
  Read(DefaultConfigLines('C'));
  run.config.cfg.sysop = "Ours";
  ASSERT_TRUE(SaveShown());
  EXPECT_EQ(run.pc.con.Text(24, 1, 80), std::string(80, ' ')) << "nothing to say about our own save";
  const std::string theirs = Ini() + "[Poker]\r\nante=5\r\n\r\n";
  host.WriteFile("TARNVIK/TARNVIK.INI", theirs);
  run.config.cfg.sysop = "Ours again";
  const ConfigSave save = WriteConfig(run.config);
  ASSERT_TRUE(save.saved);
  EXPECT_EQ(save.otherVersionKeptAs, "TARNVIK.BAK");
  EXPECT_FALSE(save.savedAgainInFull);
  ShowSaveResult(run.pc, run.sound, save);
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.BAK"), theirs);
  EXPECT_EQ(IniLines()[5], "sysop=Ours again");
  EXPECT_EQ(run.pc.con.Text(24, 2, 78), "TARNVIK.INI was changed by another program; its version is kept as TARNVIK.BAK");
  EXPECT_EQ(run.pc.con.At(24, 1).attr, MakeAttr(15, 4));
  // The file saved is now the one known: the next save says nothing.
  run.pc.con.ClearText();
  ASSERT_TRUE(SaveShown());
  EXPECT_EQ(run.pc.con.Text(24, 1, 80), std::string(80, ' '));
}

TEST_F(ConfigTest, ReadOnlyFileIsNotSaved) {
  Read(DefaultConfigLines('C'));
  const std::string old = Ini();
  const auto path = host.Dir() / "TARNVIK" / "TARNVIK.INI";
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  run.config.cfg.sysop = "x";
  EXPECT_FALSE(SaveShown());
  EXPECT_EQ(Ini(), old);
  EXPECT_EQ(run.pc.con.Text(24, 2, 35), "TARNVIK.INI is read-only: not saved");
  EXPECT_EQ(run.pc.con.At(24, 1).attr, MakeAttr(15, 4));
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.BAK"));
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.TMP"));
}

// A FIFO put in the file's place is never opened (that would block), a
// link to /dev/zero never read (that would never end).
TEST_F(ConfigTest, SaveOverAFileThatIsNoFileIsRefused) {
  for (const char* kind : {"FIFO", "device"}) {
    Read(DefaultConfigLines('C'));
    const auto path = host.Dir() / "TARNVIK" / "TARNVIK.INI";
    std::filesystem::remove(path);
    if (std::string(kind) == "FIFO") {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", path);
    }
    EXPECT_FALSE(SaveShown()) << kind;
    EXPECT_NE(run.pc.con.Text(23, 1, 80).find("TARNVIK.INI not saved"), std::string::npos) << kind;
    EXPECT_NE((run.pc.con.Text(23, 1, 80) + run.pc.con.Text(24, 1, 80)).find(std::string("is a ") + kind), std::string::npos)
        << kind;
    EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.TMP"));
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace tarn::test
