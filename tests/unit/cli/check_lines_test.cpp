// --check names the line each value came from, the line whose value the
// reader took: a key written twice is reported where the value that stands
// was read, never where an overwritten one was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cli/config_check.h"
#include "config/config_lines.h"
#include "config/door_file.h"
#include "support/program_run.h"
#include "support/table_case.h"

namespace tarn {
namespace {

// The lines read as --check reads them, and what it says of them.
struct Checked : test::ProgramRun {
  ValueLines from;
  std::vector<ConfigProblem> problems;

  explicit Checked(const ConfigLines& ini, const std::string& dat = "DOORS=0\r\n", std::string_view bytes = {}) {
    host.WriteFile("TARNVIK/TARNVIK.DAT", dat);
    if (!ReadDoorList(run.config)) ADD_FAILURE() << "no door list";
    ReadConfigLines(run.config.cfg, ini, &from);
    problems = CheckConfig(run.config, ini, from, bytes);
  }
  std::string All() const {
    std::string out;
    for (const ConfigProblem& p : problems) out += FormatProblem(p) + "\n";
    return out;
  }
  // The problems reported on a line, as "what" texts.
  std::vector<std::string> On(int line) const {
    std::vector<std::string> out;
    for (const ConfigProblem& p : problems)
      if (p.line == line) out.push_back(p.what);
    return out;
  }
};

// 1-based line of the first line equal to `text`.
int LineOf(const ConfigLines& lines, const std::string& text) {
  auto it = std::find(lines.begin(), lines.end(), text);
  EXPECT_NE(it, lines.end()) << text;
  return static_cast<int>(it - lines.begin()) + 1;
}

bool Mentions(const std::vector<std::string>& whats, const std::string& part) {
  return std::any_of(whats.begin(), whats.end(), [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

void InsertAfter(ConfigLines& lines, const std::string& after, std::vector<std::string> more) {
  auto at = std::find(lines.begin(), lines.end(), after);
  ASSERT_NE(at, lines.end()) << after;
  lines.insert(at + 1, more.begin(), more.end());
}
void Replace(ConfigLines& lines, const std::string& line, const std::string& by) {
  auto at = std::find(lines.begin(), lines.end(), line);
  ASSERT_NE(at, lines.end()) << line;
  *at = by;
}

TEST(CheckLines, AKeyWrittenTwiceIsReportedWhereTheStandingValueWasRead) {
  struct Case {
    const char* name;
    std::function<void(ConfigLines&)> edit;
    std::string earlier, later;                        // the two lines holding the key
    std::function<std::string(const SetupConfig&)> value;
    std::string stands;                                // what the reader took
    std::string problem;                               // what --check says of it
  };
  const std::string cdrom = "cdrom name=Disc";
  auto cdromSection = [&](const std::string& drive) {
    return std::vector<std::string>{"[CDROMS]", "cdroms=1", "volume=V", cdrom, "cdrom drive letter=" + drive,
                                    "view directory level=1", "download level=1", "cdtype filepath=C:\\TARNVIK",
                                    "cdtype=A"};
  };
  const Case cases[] = {
      {"BbsKey",
       [](ConfigLines& l) {
         Replace(l, "bbs type=GAP", "bbs type=AAA");
         InsertAfter(l, "comport4 base=02E8", {"bbs type=BBB"});
       },
       "bbs type=AAA", "bbs type=BBB", [](const SetupConfig& c) { return c.bbsType; }, "BBB",
       "bbs type: BBB is not a BBS type"},
      {"NodeKey",
       [](ConfigLines& l) {
         Replace(l, "node1 comport=1", "node1 comport=7");
         InsertAfter(l, "comport4 base=02E8", {"node1 comport=8"});
       },
       "node1 comport=7", "node1 comport=8", [](const SetupConfig& c) { return c.nodes[1].comPort; }, "8",
       "node1 comport: 8 is not 1-4"},
      {"ComPortKey",
       [](ConfigLines& l) {
         Replace(l, "comport2 irq=3", "comport2 irq=20");
         InsertAfter(l, "comport4 base=02E8", {"comport2 irq=30"});
       },
       "comport2 irq=20", "comport2 irq=30", [](const SetupConfig& c) { return c.comPorts[2].irq; }, "30",
       "comport2 irq: 30 is not 1-15"},
      {"NodeCount",
       [](ConfigLines& l) {
         Replace(l, "nodes=1", "nodes=abc");
         InsertAfter(l, "comport4 base=02E8", {"nodes=xyz"});
       },
       "nodes=abc", "nodes=xyz", [](const SetupConfig& c) { return c.nodeCount; }, "xyz",
       "nodes: xyz is not a number"},
      // A second protocol section gives its own first protocol.
      {"ProtocolSection",
       [](ConfigLines& l) {
         Replace(l, "protocol menu letter=X", "protocol menu letter=~");
         InsertAfter(l, "protocol batchname=C:\\TARNVIK\\EXTSH.BAT",
                     {"[EXTERNAL PROTOCOLS]", "protocol type=Second", "protocol menu letter={",
                      "protocol batchname=C:\\TARNVIK\\EXTSX.BAT"});
       },
       "protocol menu letter=~", "protocol menu letter={",
       [](const SetupConfig& c) { return c.protocols[1].menuLetter; }, "{", "menu letter: { is not one character"},
      // So does a second CD-ROM section its own first record.
      {"CdromSection",
       [&](ConfigLines& l) {
         auto first = cdromSection("1"), second = cdromSection("2");
         auto at = std::find(l.begin(), l.end(), "[CDROMS]");
         l.erase(at, at + 2);
         InsertAfter(l, "protocol batchname=C:\\TARNVIK\\EXTSH.BAT", first);
         InsertAfter(l, "download level=1", second);
       },
       "cdrom drive letter=1", "cdrom drive letter=2", [](const SetupConfig& c) { return c.cdroms[1].driveLetter; },
       "2", "drive: 2 is not a drive letter"},
  };
  test::ForEachCase(
      cases, [](const Case& c) { return c.name; },
      [](const Case& c) {
        ConfigLines ini = DefaultConfigLines('C');
        c.edit(ini);
        Checked check(ini);
        EXPECT_EQ(c.value(check.run.config.cfg), c.stands);
        EXPECT_TRUE(Mentions(check.On(LineOf(ini, c.later)), c.problem)) << check.All();
        EXPECT_FALSE(Mentions(check.On(LineOf(ini, c.earlier)), c.problem));
      });
}

// A door section's lines never give a BBS value, so --check never names one.
TEST(CheckLines, ADoorSectionLineIsNeverTheLineOfAValue) {
  ConfigLines ini = DefaultConfigLines('C');
  Replace(ini, "bbs type=GAP", "bbs type=AAA");
  ini.insert(ini.end(), {"[Alpha Door]", "bbs type=ZZZ"});
  Checked check(ini, "DOORS=1\r\nAlpha Door\r\n");
  EXPECT_EQ(check.run.config.cfg.bbsType, "AAA");
  EXPECT_TRUE(Mentions(check.On(LineOf(ini, "bbs type=AAA")), "bbs type: AAA is not a BBS type"));
  EXPECT_TRUE(check.On(LineOf(ini, "bbs type=ZZZ")).empty());
}

// The reader takes a record's lines by position: a batch line without its
// key leaves the name of an earlier section standing, and --check reads
// that line without taking a directory from it.
TEST(CheckLines, ABatchLineWithoutItsKeyGivesNoDirectory) {
  ConfigLines ini = DefaultConfigLines('C');
  InsertAfter(ini, "protocol batchname=C:\\TARNVIK\\EXTSH.BAT",
              {"[EXTERNAL PROTOCOLS]", "protocol type=Second", "protocol menu letter=Q", "short"});
  std::vector<ConfigProblem> problems;
  ASSERT_NO_THROW(problems = Checked(ini).problems);
  for (const ConfigProblem& p : problems) EXPECT_EQ(p.what.find("batch directory"), std::string::npos) << p.what;
}

// The door count is read as the door list reader reads it: 100.6 is 101.
TEST(CheckLines, TheDoorCountIsReadAsTheDoorListReadsIt) {
  std::string dat = "DOORS=100.6\r\n";
  for (int i = 1; i <= 101; ++i) dat += "Door " + std::to_string(i) + "\r\n";
  Checked check(DefaultConfigLines('C'), dat);
  EXPECT_EQ(check.run.config.cfg.doorCount, kMaxDoors);
  ASSERT_FALSE(check.problems.empty());
  EXPECT_EQ(check.problems.front().file, "TARNVIK.DAT");
  EXPECT_EQ(check.problems.front().what, "lists 101 doors; the table holds 100");
}

// What the doors trip over in a hand-broken file, each said once on its line
// with what to do, as a table of small files.
TEST(CheckLines, WhatTheDoorsTripOverIsSaidOnceOnItsLine) {
  const std::string kDat = "DOORS=1\r\nAlpha\r\n[Alpha]\r\n1\r\nNAME=\r\n\r\n`Name (10 Characters Max.)\r\n";
  struct Case {
    const char* name;
    std::function<void(ConfigLines&)> edit;
    std::string line;     // the line the problem is on
    std::string problem;  // what it says there; nothing else is said of that line
    bool lfOnly = false;  // the file's lines end in LF alone
  };
  std::string longPath = "C:\\TARNVIK";
  for (int i = 0; i < 15; ++i) longPath += "\\.";
  longPath += "\\DOOR.SYS";
  const Case cases[] = {
      {"Escape", [](ConfigLines& l) { Replace(l, "sysop=", "sysop=Ann\x1b[2J"); }, "sysop=Ann\x1b[2J",
       "holds the control character ESC (27), which the doors would send to their callers' screens; remove it"},
      {"CtrlZ", [](ConfigLines& l) { Replace(l, "bbs version=6/S", "bbs version=6\x1a"); }, "bbs version=6\x1a",
       "holds the control character Ctrl-Z (26), where the doors' DOS readers take the file to end; remove it"},
      {"LfOnly", [](ConfigLines&) {}, "[BBS]",
       "this line ends in LF alone, as do 40 more; the doors' DOS readers want CR LF: convert the file (unix2dos) "
       "or save it once from TARNSET",
       true},
      {"LongBbsName", [](ConfigLines& l) { Replace(l, "bbs name=", "bbs name=" + std::string(47, 'N')); },
       "bbs name=" + std::string(47, 'N'), "bbs name: longer than 46 characters (47)"},
      // A long path to a directory that is there: "." folds away.
      {"LongNodePath", [&](ConfigLines& l) { Replace(l, "node1=", "node1=" + longPath); }, "node1=" + longPath,
       "node1: longer than 46 characters (49)"},
      {"NodePathIsADirectory", [](ConfigLines& l) { Replace(l, "node1=", "node1=C:\\TARNVIK"); },
       "node1=C:\\TARNVIK",
       "node1: C:\\TARNVIK is a directory; name the drop file in it, as C:\\TARNVIK\\DOOR.SYS, for the doors open "
       "the path as the file"},
      {"NodePathNamesNoDropFile", [](ConfigLines& l) { Replace(l, "node1=", "node1=C:\\TARNVIK\\USERS.DAT"); },
       "node1=C:\\TARNVIK\\USERS.DAT",
       "node1: C:\\TARNVIK\\USERS.DAT names no drop file (DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, SFDOORS.DAT, "
       "CALLINFO.BBS); the doors open the path as the file"},
      // Three records announced, two there: the lines after them are no third.
      {"PhantomCdrom",
       [](ConfigLines& l) {
         Replace(l, "cdroms=0", "cdroms=3");
         InsertAfter(l, "cdroms=3",
                     {"volume=A", "cdrom name=A", "cdrom drive letter=OFFLINE", "view directory level=1",
                      "download level=1", "cdtype filepath=C:\\TARNVIK", "cdtype=A", "volume=B", "cdrom name=B",
                      "cdrom drive letter=OFFLINE", "view directory level=1", "download level=1",
                      "cdtype filepath=C:\\TARNVIK", "cdtype=A"});
       },
       "cdroms=3", "cdroms: 3 records announced, the file holds 2; the next save writes the count of whole records"},
      {"DoorValue",
       [](ConfigLines& l) { l.insert(l.end(), {"[Alpha]", "NAME=a\tb"}); }, "NAME=a\tb",
       "holds the control character TAB (9); remove it"},
  };
  test::ForEachCase(
      cases, [](const Case& c) { return c.name; },
      [&](const Case& c) {
        ConfigLines ini = DefaultConfigLines('C');
        c.edit(ini);
        std::string bytes;
        for (const std::string& l : ini) bytes += l + (c.lfOnly ? "\n" : "\r\n");
        Checked check(ini, kDat, bytes);
        const std::vector<std::string> said = check.On(LineOf(ini, c.line));
        EXPECT_EQ(said, std::vector<std::string>{c.problem}) << check.All();
        // Nothing is said of the lines after a phantom record's count.
        for (const ConfigProblem& p : check.problems)
          EXPECT_EQ(p.what.find("the reader ignores"), std::string::npos) << check.All();
      });
}

// An empty file is one problem, not one for every value it lacks.
TEST(CheckLines, AnEmptyFileIsOneProblem) {
  for (const ConfigLines& ini : {ConfigLines{}, ConfigLines{"", "  "}}) {
    Checked check(ini);
    ASSERT_EQ(check.problems.size(), 1u) << check.All();
    EXPECT_EQ(check.problems[0].line, 0);
    EXPECT_NE(check.problems[0].what.find("the file is empty"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarn
