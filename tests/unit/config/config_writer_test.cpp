// The configuration writer: the layout of a save, the old file as template,
// round trips, and the safe save (backup kept, old file whole on any fault).
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include <pwd.h>
#include <sys/mman.h>

#include "config_test_util.h"
#include "dos/dosfs.h"
#include "support/save_steps.h"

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
const Lines kEmptyCdroms = {"", "[CDROMS]", "cdroms=0"};
// The node and COM port lines with nodes=0 and nothing set.
const Lines kNoNodes = Cat({{"nodes=0"}, kEmptyComPorts});

struct LayoutCase {
  const char* what;
  Lines doors;  // door list
  Lines old;
  std::function<void(SetupConfig&)> edit;
  Lines expected;
};

TEST(ConfigWriterLayout, OldFileIsTheTemplate) {
  const LayoutCase cases[] = {
      {"the same key on two lines twice; twice on one line once; keys the file lacks where the default file has "
       "them",
       {},
       {"nodes=0", "sysop=a", "x sysop=b sysop=c"},
       [](SetupConfig& c) { c.sysop = "Jo"; },
       Cat({{"[BBS SETUP]", "bbs name=", "bbs type=", "bbs data=", "bbs version="}, kNoNodes, EmptyProtocols(),
            kEmptyCdroms, {"sysop=Jo", "sysop=Jo", " "}})},
      {"keys in the old file's order, one line's keys in the fixed order, a missing key after the one before it",
       {},
       {"sysop=1 bbs name=2", "nodes=0", "bbs version=3"},
       [](SetupConfig& c) {
         c.bbsName = "N";
         c.sysop = "S";
         c.bbsVersion = "V";
       },
       Cat({{"[BBS SETUP]", "bbs name=N", "sysop=S", "bbs type=", "bbs data="}, kNoNodes, EmptyProtocols(),
            kEmptyCdroms, {"bbs version=V", " "}})},
      {"keys in capitals are saved (in lower case)",
       {},
       {"BBS NAME=x", "Bbs Type=y", "NODES=1"},
       [](SetupConfig& c) {
         c.nodeCount = "1";
         c.bbsName = "x";
         c.bbsType = "y";
         c.nodes[1] = {"P", "B", "L", "C"};
       },
       Cat({{"[BBS SETUP]", "bbs name=x", "bbs type=y", "bbs data=", "bbs version=", "sysop=", "nodes=1",
             "node1 baud=B", "node1 lock=L", "node1 comport=C", "node1=P"},
            kEmptyComPorts, EmptyProtocols(), kEmptyCdroms,
            {" "}})},
      {"fewer nodes drop the others from the file",
       {},
       {"nodes=4", "[EXTERNAL PROTOCOLS]", "[CDROMS]"},
       [](SetupConfig& c) {
         c.nodeCount = "2";
         for (int n = 1; n <= 4; ++n) c.nodes[n] = {"P" + std::to_string(n), "B", "L", "1"};
       },
       Cat({{"[BBS SETUP]", "bbs name=", "bbs type=", "bbs data=", "bbs version=", "sysop=", "nodes=2",
             "node1 baud=B", "node1 lock=L", "node1 comport=1", "node1=P1", "node2 baud=B", "node2 lock=L",
             "node2 comport=1", "node2=P2"},
            kEmptyComPorts, EmptyProtocols(), kEmptyCdroms,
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
       Cat({{"[BBS SETUP]", "bbs name=x", "bbs type=", "bbs data=", "bbs version=", "sysop=", "nodes=1",
             "node1 baud=", "node1 lock=", "node1 comport=", "node1=p", "comport1 irq=4"},
            Lines(kEmptyComPorts.begin() + 1, kEmptyComPorts.end()),
            EmptyProtocols(),
            {"", "[CDROMS]", "cdroms=0", " "}})},
      {"an empty file (touched by a tool) is saved in the default file's layout with every value",
       {},
       {},
       [](SetupConfig& c) {
         c.nodeCount = "1";
         c.bbsName = "Board";
         c.sysop = "Jo";
         c.nodes[1] = {"C:\\N1", "AUTO", "NO LOCK", "1"};
         c.protocols[1] = {"Zmodem", "Z", "EXTSZ.BAT"};
         c.batchDirectory = "C:\\P";
         c.cdroms[1] = {"V", "N", "D", "1", "2", "F", "T"};
       },
       [] {
         Lines protocols = EmptyProtocols();
         protocols[2] = "protocol type=Zmodem";
         protocols[3] = "protocol menu letter=Z";
         for (size_t i = 4; i < protocols.size(); i += 3) protocols[i] = "protocol batchname=C:\\P\\";
         protocols[4] = "protocol batchname=C:\\P\\EXTSZ.BAT";
         return Cat({{"[BBS SETUP]", "bbs name=Board", "bbs type=", "bbs data=", "bbs version=", "sysop=Jo",
                      "nodes=1", "node1 baud=AUTO", "node1 lock=NO LOCK", "node1 comport=1", "node1=C:\\N1"},
                     kEmptyComPorts, protocols,
                     {"", "[CDROMS]", "cdroms=1", "volume=V", "cdrom name=N", "cdrom drive letter=D",
                      "view directory level=1", "download level=2", "cdtype filepath=F", "cdtype=T", " "}});
       }()},
      {"no sysop line, no protocol header, no CD-ROM header: each added where the default file has it",
       {},
       {"[BBS]", "bbs name=B", "bbs type=GAP", "bbs data=DOOR.SYS", "bbs version=6", "nodes=0"},
       [](SetupConfig& c) {
         c.bbsName = "B";
         c.bbsType = "GAP";
         c.bbsData = "DOOR.SYS";
         c.bbsVersion = "6";
         c.sysop = "Given";
       },
       Cat({{"[BBS SETUP]", "bbs name=B", "bbs type=GAP", "bbs data=DOOR.SYS", "bbs version=6", "sysop=Given"},
            kNoNodes, EmptyProtocols(), kEmptyCdroms, {" "}})},
      {"a BBS key after the CD-ROM section is written there",
       {},
       {"nodes=0", "[EXTERNAL PROTOCOLS]", "[CDROMS]", "cdroms=0", "sysop=x"},
       [](SetupConfig& c) { c.sysop = "S"; },
       Cat({{"[BBS SETUP]", "bbs name=", "bbs type=", "bbs data=", "bbs version="}, kNoNodes, EmptyProtocols(),
            kEmptyCdroms, {"sysop=S", " "}})},
      {"the sysop's own lines before the doors stay where they stood; blank lines and program keys do not",
       {"Door"},
       {"[BBS]", "; Harbour Lights, set up by Jo", "bbs name=x", "RUNPATH=C:\\DOORS", "", "[My Notes]",
        "backups on tuesdays", "x sysop=old", "nodes=0", "node7 lock=LOCKED", "[EXTERNAL PROTOCOLS]", "  ",
        "[CDROMS]", "cdroms=0", "volume=stray", "; last line of mine", " ", "[Door]", "a=1"},
       [](SetupConfig& c) {
         c.bbsName = "x";
         c.doorTexts[1] = "[Door]\r\na=1\r\n";
       },
       Cat({{"[BBS SETUP]", "; Harbour Lights, set up by Jo", "bbs name=x", "bbs type=", "bbs data=",
             "bbs version=", "RUNPATH=C:\\DOORS", "[My Notes]", "backups on tuesdays", "sysop="},
            kNoNodes, EmptyProtocols(), kEmptyCdroms, {"; last line of mine", " ", "[Door]", "a=1", ""}})},
      {"door-section lines write nothing, door texts follow the single-space line, an unlisted door's section "
       "after them",
       {"Door"},
       {"nodes=0", "[EXTERNAL PROTOCOLS]", "[CDROMS]", " ", "[Door]", "sysop=x", "nodes=5", "title=[CDROMS] x",
        "[Gone]", "bbs name=y"},
       [](SetupConfig& c) {
         c.sysop = "S";
         c.bbsName = "N";
         c.doorTexts[1] = "[Door]\r\nsysop=x\r\n";
       },
       Cat({{"[BBS SETUP]", "bbs name=N", "bbs type=", "bbs data=", "bbs version=", "sysop=S"}, kNoNodes,
            EmptyProtocols(), kEmptyCdroms, {" ", "[Door]", "sysop=x", "", "[Gone]", "bbs name=y", ""}})},
      {"the single space stripped by an editor: the door area still starts after the CD-ROMs, and the space is "
       "written back",
       {"Door"},
       {"nodes=0", "[EXTERNAL PROTOCOLS]", "[CDROMS]", "cdroms=0", "", "[Old Door]", "BBS NAME=Old Door",
        "[Door]", "sysop=x"},
       [](SetupConfig& c) {
         c.bbsName = "Board";
         c.doorTexts[1] = "[Door]\r\nsysop=x\r\n";
       },
       Cat({{"[BBS SETUP]", "bbs name=Board", "bbs type=", "bbs data=", "bbs version=", "sysop="}, kNoNodes,
            EmptyProtocols(), kEmptyCdroms, {" ", "[Door]", "sysop=x", "", "[Old Door]", "BBS NAME=Old Door", ""}})},
      {"every door text, each followed by an empty line",
       {"A", "B"},
       {"nodes=0", "[EXTERNAL PROTOCOLS]", "[CDROMS]"},
       [](SetupConfig& c) {
         c.doorTexts[2] = "[B]\r\nb=2\r\n";
         c.doorTexts[1] = "[A]\r\na=1\r\n";
         c.doorTexts[150] = "[Z]\r\n";
       },
       Cat({{"[BBS SETUP]", "bbs name=", "bbs type=", "bbs data=", "bbs version=", "sysop="}, kNoNodes,
            EmptyProtocols(), kEmptyCdroms, {" ", "[A]", "a=1", "", "[B]", "b=2", "", "[Z]", ""}})},
      {"complete CD-ROM records only, renumbered; no drive means OFFLINE",
       {},
       {"nodes=0", "[EXTERNAL PROTOCOLS]", "[CDROMS]"},
       [](SetupConfig& c) {
         c.cdroms[1] = {"V1", "One", "", "10", "20", "C:\\T1", "T1"};
         c.cdroms[2] = {"V2", "Two", "E", "10", "20", "C:\\T2", ""};
         c.cdroms[3] = {"", "Three", "F", "11", "21", "C:\\T3", "T3"};
       },
       Cat({{"[BBS SETUP]", "bbs name=", "bbs type=", "bbs data=", "bbs version=", "sysop="},
            kNoNodes, EmptyProtocols(),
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
      ASSERT_EQ(got.size(), 1 + 5 + 1 + 99 * 4 + 8 + 29 + 3 + 1u) << c.what;
      EXPECT_EQ(got[6], "nodes=250");
      EXPECT_EQ(got[6 + 99 * 4], "node99=LAST");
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
      host.Files().faultHook = [&](const FileStep& s) {
        seen.emplace_back(s.step);
        return s.step == fault ? error : 0;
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
      // Told on screen and held there until a key, long after the three
      // seconds a plain message stays; then the rows are as they were.
      Told told = TellWithKeyAfter(save, 20);
      EXPECT_FALSE(told.saved) << fault;
      EXPECT_EQ(told.rows, save.failure) << fault;
      EXPECT_TRUE(told.keyTaken) << fault;
      EXPECT_GE(host.Now() - start, 20.0) << fault;
      EXPECT_EQ(MessageRows(), "") << fault;
    }
  }
  host.Files().faultHook = nullptr;
  EXPECT_TRUE(WriteConfig(run.config).saved);
  EXPECT_EQ(IniLines()[5], "sysop=Changed");
}

TEST_F(ConfigTest, KeyEndsTheFailureMessageAndIsTaken) {
  ReadConfig(run.config);
  run.pc.ColorMode = 0;
  host.Files().faultHook = [](const FileStep& s) { return s.step == "write" ? kDosDiskFull : 0; };
  uint8_t attr = 0;
  host.onIdle = [&](ScriptedHost&) { attr = run.pc.con.At(24, 1).attr; };
  host.At(1.0).Key(27, 1);  // Escape only dismisses it
  double start = host.Now();
  EXPECT_FALSE(SaveShown());
  EXPECT_LT(host.Now() - start, 2.0);
  EXPECT_FALSE(host.KeyWaiting());
  EXPECT_EQ(attr, MakeAttr(0, 7));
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
// its version is kept under a name of its own that no later save of the
// session replaces, and the message line says which; TARNVIK.BAK goes on
// holding the version before the last save.
TEST_F(ConfigTest, FileChangedSinceReadingIsKeptUnderANameOfItsOwn) {
  Read(DefaultConfigLines('C'));
  run.config.cfg.sysop = "Ours";
  ASSERT_TRUE(SaveShown());
  EXPECT_EQ(run.pc.con.Text(24, 1, 80), std::string(80, ' ')) << "nothing to say about our own save";
  const std::string theirs = Ini() + "[Poker]\r\nante=5\r\n\r\n";
  host.WriteFile("TARNVIK/TARNVIK.INI", theirs);
  // A kept version of an earlier session, in another case: never replaced.
  host.WriteFile("TARNVIK/tarnvik.o01", "earlier\r\n");
  run.config.cfg.sysop = "Ours again";
  const ConfigSave save = WriteConfig(run.config);
  ASSERT_TRUE(save.saved);
  EXPECT_EQ(save.otherVersionKeptAs, "TARNVIK.O02");
  EXPECT_FALSE(save.savedAgainInFull);
  ShowSaveResult(run.pc, run.sound, save);
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.O02"), theirs);
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.BAK"), theirs);
  EXPECT_EQ(host.ReadFile("TARNVIK/tarnvik.o01"), "earlier\r\n");
  EXPECT_EQ(IniLines()[5], "sysop=Ours again");
  EXPECT_EQ(run.pc.con.Text(24, 2, 78), "TARNVIK.INI was changed by another program; its version is kept as TARNVIK.O02");
  EXPECT_EQ(run.pc.con.At(24, 1).attr, MakeAttr(15, 4));
  // The file saved is now the one known: the next save says nothing, and
  // the kept version stays while the backup moves on.
  const std::string ours = Ini();
  run.pc.con.ClearText();
  run.config.cfg.sysop = "Ours a third time";
  ASSERT_TRUE(SaveShown());
  EXPECT_EQ(run.pc.con.Text(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.O02"), theirs);
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.BAK"), ours);
  // A second change behind our back gets the next free name.
  const std::string again = Ini() + "; theirs again\r\n";
  host.WriteFile("TARNVIK/TARNVIK.INI", again);
  ASSERT_EQ(WriteConfig(run.config).otherVersionKeptAs, "TARNVIK.O03");
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.O03"), again);
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.O02"), theirs);
}

TEST_F(ConfigTest, ReadOnlyFileIsNotSaved) {
  Read(DefaultConfigLines('C'));
  const std::string old = Ini();
  const auto path = host.Dir() / "TARNVIK" / "TARNVIK.INI";
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  run.config.cfg.sysop = "x";
  Told told = TellWithKeyAfter(WriteConfig(run.config));
  EXPECT_FALSE(told.saved);
  EXPECT_EQ(Ini(), old);
  EXPECT_EQ(told.rows, "TARNVIK.INI is read-only: not saved");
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
    Told told = TellWithKeyAfter(WriteConfig(run.config));
    EXPECT_FALSE(told.saved) << kind;
    EXPECT_EQ(told.rows, std::string("TARNVIK.INI not saved: C:\\TARNVIK\\TARNVIK.INI is a ") + kind +
                             ", not a file; it is unchanged");
    EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.TMP"));
    std::filesystem::remove(path);
  }
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A read fault part-way is no end of the file: the run says which file and
// why, and no save goes over a file whose values were not all read.
TEST_F(ConfigTest, ReadFaultIsNoEndOfTheFile) {
  Lines file = DefaultConfigLines('C');
  file[6] = "nodes=3";
  for (int n = 2; n <= 3; ++n) file.insert(file.begin() + 7, "node" + std::to_string(n) + "=C:\\N" + std::to_string(n));
  file.insert(file.end(), {"[Poker]", "ante=5"});
  Doors({"Poker"});
  WriteIni(file);
  const std::string before = Ini();
  int reads = 0;
  host.Files().faultHook = [&](const FileStep& s) {
    return s.step == "read" && EndsWith(s.path, "TARNVIK.INI") && ++reads == 9 ? kDosReadFault : 0;
  };
  ConfigRead read = ReadConfig(run.config);
  host.Files().faultHook = nullptr;
  EXPECT_FALSE(read.read);
  EXPECT_TRUE(read.fatal.empty());
  ASSERT_EQ(read.notes.size(), 1u);
  EXPECT_EQ(read.notes[0].text, "C:\\TARNVIK\\TARNVIK.INI cannot be read (read fault). Nothing is saved over it.");
  // Whatever is edited, nothing goes over the file, which stays as it was.
  run.config.cfg.sysop = "Edited";
  ConfigSave save = WriteConfig(run.config);
  EXPECT_FALSE(save.saved);
  EXPECT_EQ(save.failure,
            "TARNVIK.INI not saved: it could not be read when TARNSET started, so the values shown are not its own; "
            "it is unchanged");
  EXPECT_EQ(Ini(), before);
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.BAK"));

  // Read whole, then a fault as the save reads the file again: not saved.
  Session& next = NextRun();
  next.config.cfg.doorNames = run.config.cfg.doorNames;
  next.config.cfg.doorCount = 1;
  ASSERT_TRUE(ReadConfig(next.config).read);
  EXPECT_EQ(next.config.cfg.nodes[3].path, "C:\\N3");
  reads = 0;
  host.Files().faultHook = [&](const FileStep& s) {
    return s.step == "read" && EndsWith(s.path, "TARNVIK.INI") && ++reads == 20 ? kDosReadFault : 0;
  };
  save = WriteConfig(next.config);
  host.Files().faultHook = nullptr;
  EXPECT_FALSE(save.saved);
  EXPECT_EQ(save.failure, "TARNVIK.INI not saved: C:\\TARNVIK\\TARNVIK.INI cannot be read (read fault); it is unchanged");
  EXPECT_EQ(Ini(), before);
  EXPECT_TRUE(WriteConfig(next.config).saved);
}

// Where the backup must be copied (no hard links) and the copy fails, the
// save stops with the old backup still there.
TEST_F(ConfigTest, FailedBackupCopyCostsNoBackup) {
  Read(DefaultConfigLines('C'));
  const std::string old = Ini();
  host.WriteFile("TARNVIK/TARNVIK.BAK", "older\r\n");
  run.config.cfg.sysop = "New";
  for (const char* step : {"create", "write", "sync", "rename"}) {
    host.Files().faultHook = [&](const FileStep& s) {
      if (s.step == "link") return static_cast<int>(kDosAccessDenied);  // a file system without links
      return s.step == step && (EndsWith(s.path, "TARNVIK.BA~") || EndsWith(s.to, "TARNVIK.BAK")) ? kDosDiskFull : 0;
    };
    ConfigSave save = WriteConfig(run.config);
    EXPECT_FALSE(save.saved) << step;
    EXPECT_EQ(save.failure, "TARNVIK.INI not saved: the disk is full (keeping the old file as TARNVIK.BAK); the old "
                            "file is unchanged") << step;
    EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.BAK"), "older\r\n") << step;
    EXPECT_EQ(Ini(), old) << step;
    for (const char* stray : {"TARNVIK.TMP", "TARNVIK.BA~", "TARNVIK.BA$"})
      EXPECT_FALSE(host.FileExists(std::string("TARNVIK/") + stray)) << step << " left " << stray;
  }
  host.Files().faultHook = [](const FileStep& s) { return s.step == "link" ? kDosAccessDenied : 0; };
  EXPECT_TRUE(WriteConfig(run.config).saved);
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.BAK"), old);
}

// Every save path, cut off by a power cut after each of its disk steps
// (what was not synced lost) and killed before each of them: TARNVIK.INI is
// its old or its new version whole, TARNVIK.BAK the backup before or the old
// file (the old file whenever the new one is in place), a kept version whole.
TEST_F(ConfigTest, EverySaveStepLeavesWholeFiles) {
  const std::filesystem::path dir = host.Dir() / "TARNVIK";
  const std::string defaults = Join(DefaultConfigLines('C'));
  const std::string theirs = defaults + "; their change\r\n";
  struct Path {
    const char* what;
    bool older, changed, noLinks, firstRun;
  } paths[] = {
      {"the first save over the default file", false, false, false, false},
      {"a save over an older backup", true, false, false, false},
      {"a save where no hard link can be made", true, false, true, false},
      {"a save over another program's change", true, true, false, false},
      {"a save over another program's change where no hard link can be made", true, true, true, false},
      {"the default file and TARNVIK.KEY of a first run", false, false, false, true},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.what);
    SaveRun save;
    save.dir = dir;
    save.setUp = [&] {
      for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
      if (p.firstRun) return;
      WriteIni(DefaultConfigLines('C'));
      if (p.older) host.WriteFile("TARNVIK/TARNVIK.BAK", "older\r\n");
      ReadConfig(run.config);
      run.config.cfg.sysop = "Power Cut";
      if (p.changed) host.WriteFile("TARNVIK/TARNVIK.INI", theirs);
    };
    save.save = [&](const FileHook& hook) {
      host.Files().faultHook = [&](const FileStep& s) {
        return p.noLinks && s.step == "link" ? static_cast<int>(kDosAccessDenied) : hook(s);
      };
      if (p.firstRun) ReadConfig(run.config);
      else WriteConfig(run.config);
      host.Files().faultHook = nullptr;
    };
    std::vector<RecordedStep> steps = RecordSave(save);
    EXPECT_GE(steps.size(), p.firstRun ? 10u : 8u);
    SaveClaims claims;
    claims.file = "TARNVIK.INI";
    claims.after = Ini();
    if (p.firstRun) {
      claims.made["TARNVIK.KEY"] = "03-03-1993\r\n";
    } else {
      claims.before = p.changed ? theirs : defaults;
      claims.backup = "TARNVIK.BAK";
      if (p.older) claims.backupBefore = "older\r\n";
      if (p.changed) {
        claims.kept = "TARNVIK.O01";
        claims.keptContents = theirs;
      }
    }
    ASSERT_NE(claims.after, claims.before.value_or(""));
    EXPECT_EQ(CheckPowerCuts(save, claims), "");
    EXPECT_EQ(CheckKills(save, claims), "");
  }
}

// A user who may write the directory but not root's file does not replace
// it (which would leave it and its backup that user's).
TEST_F(ConfigTest, FileThisUserMayNotWriteIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to save as a second user";
  uid_t other = 4242;
  while (getpwuid(other)) ++other;  // a user id no one has
  Read(DefaultConfigLines('C'));
  const std::string old = Ini();
  namespace fs = std::filesystem;
  fs::permissions(host.Dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(host.Dir() / "TARNVIK", fs::perms::all);
  fs::permissions(host.Dir() / "TARNVIK" / "TARNVIK.INI", fs::perms::owner_read | fs::perms::owner_write |
                                                              fs::perms::group_read | fs::perms::others_read);
  run.config.cfg.sysop = "Not yours";
  // The save's answer, from a child running as that user.
  auto* answer = static_cast<char*>(mmap(nullptr, 512, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(answer, MAP_FAILED);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(other, other, other) != 0 || setresuid(other, other, other) != 0)
      _exit(2);
    ConfigSave save = WriteConfig(run.config);
    std::snprintf(answer, 512, "%s", save.saved ? "saved" : save.failure.c_str());
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second user could not be had";
  EXPECT_STREQ(answer, "TARNVIK.INI is not writable for you: not saved");
  munmap(answer, 512);
  EXPECT_EQ(Ini(), old);
  struct stat st {};
  ASSERT_EQ(stat((host.Dir() / "TARNVIK" / "TARNVIK.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(FilesIn(host.Dir() / "TARNVIK").size(), 1u) << "no backup, no temporary file";
}

// Another name of the file (a hard link in a door's directory) keeps the
// old version after the rename: the save says so.
TEST_F(ConfigTest, OtherNamesOfTheFileAreSaid) {
  Read(DefaultConfigLines('C'));
  const std::string old = Ini();
  std::filesystem::create_directories(host.Dir() / "DOOR");
  std::filesystem::create_hard_link(host.Dir() / "TARNVIK" / "TARNVIK.INI", host.Dir() / "DOOR" / "TARNVIK.INI");
  // A backup that is this very file (a save cut off) is no other name.
  std::filesystem::create_hard_link(host.Dir() / "TARNVIK" / "TARNVIK.INI", host.Dir() / "TARNVIK" / "TARNVIK.BAK");
  run.config.cfg.sysop = "Linked";
  ConfigSave save = WriteConfig(run.config);
  ASSERT_TRUE(save.saved);
  EXPECT_EQ(save.otherNames, 1u);
  EXPECT_EQ(save.Message(), "TARNVIK.INI has another name (a hard link), which keeps the old version");
  EXPECT_EQ(host.ReadFile("DOOR/TARNVIK.INI"), old);
  std::filesystem::create_hard_link(host.Dir() / "TARNVIK" / "TARNVIK.INI", host.Dir() / "DOOR" / "SECOND.INI");
  std::filesystem::create_hard_link(host.Dir() / "TARNVIK" / "TARNVIK.INI", host.Dir() / "DOOR" / "THIRD.INI");
  save = WriteConfig(run.config);
  EXPECT_EQ(save.Message(), "TARNVIK.INI has 2 other names (hard links), which keep the old version");
  EXPECT_TRUE(WriteConfig(run.config).Message().empty()) << "the file saved has no other name";
}

// A link planted where TARNVIK.KEY goes is replaced, never written through;
// another user's link in TARNVIK.INI's place to a file that user does not
// own is not saved through either.
TEST_F(ConfigTest, NoWriteThroughAPlantedLink) {
  namespace fs = std::filesystem;
  host.WriteFile("ELSEWHERE/VICTIM", "precious\r\n");
  fs::create_symlink(host.Dir() / "ELSEWHERE" / "VICTIM", host.Dir() / "TARNVIK" / "TARNVIK.KEY");
  ConfigRead read = ReadConfig(run.config);
  EXPECT_TRUE(read.notes.empty());
  EXPECT_EQ(host.ReadFile("ELSEWHERE/VICTIM"), "precious\r\n");
  EXPECT_FALSE(fs::is_symlink(host.Dir() / "TARNVIK" / "TARNVIK.KEY"));
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.KEY"), "03-03-1993\r\n");

  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  fs::remove(host.Dir() / "TARNVIK" / "TARNVIK.INI");
  fs::create_symlink(host.Dir() / "ELSEWHERE" / "VICTIM", host.Dir() / "TARNVIK" / "TARNVIK.INI");
  ASSERT_EQ(lchown((host.Dir() / "TARNVIK" / "TARNVIK.INI").c_str(), 4242, 4242), 0);
  ConfigSave save = WriteConfig(run.config);
  EXPECT_FALSE(save.saved);
  EXPECT_EQ(save.failure, "TARNVIK.INI not saved: it is another user's link to a file that user does not own; the old "
                          "file is unchanged");
  EXPECT_EQ(host.ReadFile("ELSEWHERE/VICTIM"), "precious\r\n");
  EXPECT_FALSE(host.FileExists("ELSEWHERE/TARNVIK.BAK"));
  // The same link to a file of that user's own is the sysop's choice: followed.
  ASSERT_EQ(chown((host.Dir() / "ELSEWHERE" / "VICTIM").c_str(), 4242, 4242), 0);
  EXPECT_TRUE(WriteConfig(run.config).saved);
  EXPECT_TRUE(fs::is_symlink(host.Dir() / "TARNVIK" / "TARNVIK.INI"));
  EXPECT_EQ(host.ReadFile("ELSEWHERE/TARNVIK.BAK"), "precious\r\n");
}

// What the screens or an import set is in the saved file, whatever lines
// the old file lacked: an empty file (touched by a tool) saves every value.
TEST_F(ConfigTest, ValuesTheFileHasNoLineForAreSaved) {
  Doors({"Poker"});
  for (const Lines& old : {Lines{}, Lines{"[BBS]", "bbs name=Old", "nodes=1", " "}}) {
    Read(old);
    SetupConfig& c = run.config.cfg;
    c.bbsName = "Harbour";
    c.sysop = "Ada";
    c.bbsVersion = "15";
    c.nodeCount = "2";
    c.nodes[2].path = "C:\\N2";
    c.protocols[1] = {"Zmodem", "Z", "EXTSZ.BAT"};
    c.batchDirectory = "C:\\P";
    c.cdroms[1] = {"VOL", "Disc", "E", "10", "20", "C:\\T", "1"};
    c.doorTexts[1] = "[Poker]\r\nante=5\r\n";
    SetupConfig before = c;
    ASSERT_TRUE(WriteConfig(run.config).saved);
    SetupConfig after = ReadBack(host, run);
    ExpectSameConfig(after, c);
    EXPECT_EQ(after.protocols[1].type, "Zmodem");
    EXPECT_EQ(after.cdroms[1].name, "Disc");
    EXPECT_EQ(after.sysop, "Ada");
  }
}

// Lines of the sysop's own before the door area stay where they stood,
// through every save, in the file and in its backup.
TEST_F(ConfigTest, SysopsOwnLinesStayThroughSaves) {
  Lines file = DefaultConfigLines('C');
  file.insert(file.begin() + 1, "; Harbour Lights: set up by Jo, call 555-0100");
  file.insert(file.begin() + 7, "DOORPATH=C:\\DOORS");
  file.insert(file.end() - 1, "note: CD-ROM 3 is on loan");
  Read(file);
  for (int save = 1; save <= 3; ++save) {
    run.config.cfg.sysop = "Save " + std::to_string(save);
    ASSERT_TRUE(WriteConfig(run.config).saved);
  }
  Lines saved = IniLines();
  auto at = [&](const std::string& line) { return std::find(saved.begin(), saved.end(), line) - saved.begin(); };
  EXPECT_EQ(at("; Harbour Lights: set up by Jo, call 555-0100"), 1);
  EXPECT_EQ(at("DOORPATH=C:\\DOORS"), at("sysop=Save 3") + 1);
  EXPECT_EQ(at("note: CD-ROM 3 is on loan"), at(" ") - 1);
  EXPECT_EQ(std::count(saved.begin(), saved.end(), "DOORPATH=C:\\DOORS"), 1);
  std::string backup = host.ReadFile("TARNVIK/TARNVIK.BAK");
  for (const char* line : {"; Harbour Lights", "DOORPATH=C:\\DOORS\r\n", "note: CD-ROM 3 is on loan\r\n"})
    EXPECT_NE(backup.find(line), std::string::npos) << line;
}

// An editor that strips trailing blanks turns the single-space line into
// an empty one: an unlisted door's keys still stay its own, and the save
// writes the door's section once and the single space back.
TEST_F(ConfigTest, DoorAreaWithoutItsSingleSpace) {
  Doors({"Poker"});
  Lines file = DefaultConfigLines('C');
  file[1] = "bbs name=Harbour";
  file.back() = "";
  file.insert(file.end(), {"[Old Door]", "BBS NAME=Old Door", "sysop=door's own", "[Poker]", "ante=5"});
  Read(file);
  EXPECT_EQ(run.config.cfg.bbsName, "Harbour");
  EXPECT_EQ(run.config.cfg.sysop, "");
  EXPECT_EQ(run.config.cfg.doorTexts[1], "[Poker]\r\nante=5\r\n");
  ASSERT_TRUE(WriteConfig(run.config).saved);
  Lines saved = IniLines();
  EXPECT_EQ(std::count_if(saved.begin(), saved.end(), [](const std::string& l) { return l.rfind("bbs name=", 0) == 0; }),
            1);
  auto space = std::find(saved.begin(), saved.end(), " ");
  ASSERT_NE(space, saved.end());
  EXPECT_EQ(Lines(space, saved.end()),
            (Lines{" ", "[Poker]", "ante=5", "", "[Old Door]", "BBS NAME=Old Door", "sysop=door's own", ""}));
}

}  // namespace
}  // namespace tarn::test
