// The configuration reader: the line matcher, the tolerant search for keys,
// the protocol, CD-ROM and door sections, the default file on a first run,
// and the limits that keep the reader inside its tables.
#include <functional>

#include "config_test_util.h"
#include "dos/dosfs.h"
#include "support/table_case.h"

namespace tarn::test {
namespace {

// A row whose expected text is "old" says that the line must leave the target alone. An empty
// expected text says that the value was found and was empty, so the two outcomes stay apart.
struct KeyCase {
  const char* line;
  const char* key;
  const char* expected;  // the target starts as "old"
};

// The key is passed with its "=", so the bare word "sysop" does not match "sysop=". The value runs
// from just behind the key to the end of the line, which is why "bbs name=a sysop=b" gives "a
// sysop=b", and then loses its trailing spaces.
TEST(FindKeyValue, MatchesLikeTheReader) {
  const KeyCase cases[] = {
      {"bbs name=abc", "bbs name=", "abc"},
      {"BBS NAME=abc", "bbs name=", "abc"},             // any case
      {"xbbs name=abc", "bbs name=", "abc"},            // anywhere
      {"Sysop=MiXeD Case", "sysop=", "MiXeD Case"},     // value keeps its case
      {"sysop=  Jo Doe  ", "sysop=", "  Jo Doe"},       // leading spaces stay, trailing go
      {"sysop=a\t", "sysop=", "a\t"},                   // only spaces are trimmed
      {"bbs name=a sysop=b", "bbs name=", "a sysop=b"},  // the rest of the line
      {"sysop=a sysop=b", "sysop=", "a sysop=b"},       // first occurrence
      {"sysop=", "sysop=", ""},                         // an empty value replaces
      {"sysop=   ", "sysop=", ""},
      {"no key here", "sysop=", "old"},                 // missing key: unchanged
      {"sysop", "sysop=", "old"},
      {"", "sysop=", "old"},
      {"SYSOP=\x8E\x99", "sysop=", "\x8E\x99"},         // code page 437 bytes kept
  };
  for (const auto& c : cases) {
    // The target is made anew for each row. A shared string would carry one row's value into the
    // next, and the missing-key rows could no longer be told from a match.
    std::string target = "old";
    FindKeyValue(c.line, c.key, target);
    EXPECT_EQ(target, c.expected) << "line: " << c.line;
  }
}

TEST(FindKeyValue, OnlyAsciiLettersChangeCase) {
  // 0x8E (Ä) has no lower-case form for DOS; the key must match as written.
  std::string target = "old";
  // 0x84 is the lower-case form of 0x8E in code page 437. A comparison that folded more than A to
  // Z would find the key here and set the target to "1".
  FindKeyValue("\x8E=1", "\x84=", target);
  EXPECT_EQ(target, "old");
}

// One file, one value to look at.
struct ReadCase {
  // The row's name, which opens the text describing the row.
  const char* what;
  // Lines are given without line ends, as Join puts CR LF behind each one when the file is
  // written.
  std::vector<std::string> lines;
  // Picks the value to compare out of the configuration that was read. It returns a string, so a
  // row can also join several fields into one text.
  std::function<std::string(const SetupConfig&)> field;
  std::string expected;
};

using ReadConfigTable = ConfigTest;

// Each row writes its own small TARNVIK.INI, reads it with the real reader and compares one value.
// Unlike the FindKeyValue tests, this also covers what depends on the order of lines: the node
// count in force, the current section and a record's position.
TEST_F(ReadConfigTable, MatchingRules) {
  // Sixty characters, so that a reader cutting values to a shorter field would fail the row that
  // uses it.
  const std::string longName(60, 'N');
  // Node keys are told apart by the character after the number: "node11=" does not contain
  // "node1=", since a 1 stands where the "=" should be. The count in force also matters. Before a
  // nodes= line just node 1 is taken, yet "nodes=2 node2 comport=3" sets node 2, so the count is
  // applied before the same line is searched for node keys. For the batch directory the highest
  // protocol with a path decides: of C:\A, none, D:\X and none, the result is D:\X.
  const ReadCase cases[] = {
      {"key in capitals", {"BBS NAME=abc"}, [](auto& c) { return c.bbsName; }, "abc"},
      {"key inside a word", {"xbbs name=abc"}, [](auto& c) { return c.bbsName; }, "abc"},
      {"two keys on one line: first",
       {"bbs name=My BBS sysop=Jo"},
       [](auto& c) { return c.bbsName; },
       "My BBS sysop=Jo"},
      {"two keys on one line: second", {"bbs name=My BBS sysop=Jo"}, [](auto& c) { return c.sysop; }, "Jo"},
      {"leading spaces kept", {"sysop=  Jo  "}, [](auto& c) { return c.sysop; }, "  Jo"},
      {"long value read whole", {"bbs name=" + longName}, [](auto& c) { return c.bbsName; }, longName},
      {"later line wins", {"sysop=a", "sysop=b"}, [](auto& c) { return c.sysop; }, "b"},
      {"no nodes line: count 1", {"bbs name=x"}, [](auto& c) { return c.nodeCount; }, "1"},
      {"count as written", {"nodes=  3x "}, [](auto& c) { return c.nodeCount; }, "  3x"},
      {"node1 path not in node11",
       {"nodes=11", "node11=C:\\N11\\DOOR.SYS"},
       [](auto& c) { return c.nodes[1].path; },
       ""},
      {"node1 path not in node1 baud",
       {"nodes=1", "node1 baud=2400"},
       [](auto& c) { return c.nodes[1].path; },
       ""},
      {"node1 baud not in node11 baud",
       {"nodes=11", "node11 baud=9600"},
       [](auto& c) { return c.nodes[1].baud; },
       ""},
      {"node11 baud", {"nodes=11", "node11 baud=9600"}, [](auto& c) { return c.nodes[11].baud; }, "9600"},
      {"node lines before nodes= only for node 1",
       {"node2 lock=LOCKED", "nodes=2"},
       [](auto& c) { return c.nodes[2].lock; },
       ""},
      {"node 1 before nodes=", {"node1 lock=LOCKED", "nodes=2"}, [](auto& c) { return c.nodes[1].lock; },
       "LOCKED"},
      {"nodes= and a node key on one line",
       {"nodes=2 node2 comport=3"},
       [](auto& c) { return c.nodes[2].comPort; },
       "3"},
      {"node above the count ignored", {"nodes=1", "node2=X"}, [](auto& c) { return c.nodes[2].path; }, ""},
      {"node with a leading zero ignored", {"nodes=1", "node01=X"}, [](auto& c) { return c.nodes[1].path; }, ""},
      {"node key any case", {"nodes=3", "NODE3 COMPORT=2"}, [](auto& c) { return c.nodes[3].comPort; }, "2"},
      {"first occurrence of a node key",
       {"nodes=1", "node1=A node1=B"},
       [](auto& c) { return c.nodes[1].path; },
       "A node1=B"},
      {"comport irq", {"COMPORT3 IRQ=5"}, [](auto& c) { return c.comPorts[3].irq; }, "5"},
      {"comport base", {"comport4 base=02E8"}, [](auto& c) { return c.comPorts[4].base; }, "02E8"},
      {"no comport 5", {"comport5 irq=7"}, [](auto& c) { return c.comPorts[4].irq; }, ""},
      {"node comport is not a COM port", {"node1 comport=1"}, [](auto& c) { return c.comPorts[1].irq; }, ""},
      {"menu letter upper-cased",
       {"[External Protocols]", "protocol type=Zmodem", "protocol menu letter=z", "protocol batchname=c:\\t\\a.bat"},
       [](auto& c) { return c.protocols[1].menuLetter; },
       "Z"},
      {"protocol name as written",
       {"[EXTERNAL PROTOCOLS]", "PROTOCOL TYPE=Zmodem", "x", "y"},
       [](auto& c) { return c.protocols[1].type; },
       "Zmodem"},
      {"batch name upper-cased without directory",
       {"[external protocols]", "protocol type=Z", "protocol menu letter=Z", "protocol batchname=c:\\tv\\extsz.bat"},
       [](auto& c) { return c.protocols[1].batchName + "|" + c.batchDirectory; },
       "EXTSZ.BAT|C:\\TV"},
      {"batch directory of the highest protocol with one",
       {"[External Protocols]", "protocol type=A", "protocol menu letter=A", "protocol batchname=C:\\A\\EXTSX.BAT",
        "protocol type=B", "protocol menu letter=B", "protocol batchname=B.BAT", "protocol type=C",
        "protocol menu letter=C", "protocol batchname=D:\\X\\EXTSZ.BAT", "protocol type=D", "protocol menu letter=D",
        "protocol batchname=NOSLASH.BAT"},
       [](auto& c) { return c.batchDirectory + "|" + c.protocols[1].batchName + "|" + c.protocols[3].batchName; },
       "D:\\X|EXTSX.BAT|EXTSZ.BAT"},
      {"a protocol's lines are taken by position",
       {"[External Protocols]", "protocol type=Zmodem", "garbage", "protocol batchname=C:\\T\\Z.BAT"},
       [](auto& c) { return c.protocols[1].menuLetter + "|" + c.protocols[1].batchName; },
       "|Z.BAT"},
      {"protocol keys outside the section ignored",
       {"protocol type=Zmodem", "[External Protocols]"},
       [](auto& c) { return c.protocols[1].type; },
       ""},
      {"cdroms count", {"[CDROMS]", "cdroms=0"}, [](auto& c) { return c.cdromCount; }, "0"},
      {"cdroms count from the lower-cased line", {"[cdroms]", "CDROMS=ABC"}, [](auto& c) { return c.cdromCount; },
       "abc"},
      {"no cdroms line: count unchanged, no record",
       {"[CDROMS]", "volume=DISC1", "cdrom name=Disc"},
       [](auto& c) { return c.cdromCount + "|" + c.cdroms[1].volume + "|" + c.cdroms[1].name; },
       "||"},
      {"cd-rom fields by position",
       {"[CDROMS]", "cdroms=1", "volume=V1", "cdrom name=Name", "oops", "view directory level=10",
        "download level=20", "cdtype filepath=C:\\CD\\T.TXT", "cdtype=PCB"},
       [](auto& c) {
         // The record tables are used from index 1, so the first volume in the file is entry 1.
         const auto& e = c.cdroms[1];
         // The bars keep an empty field visible in its place. The third line, "oops", has no drive
         // letter key, so that field stays empty and shows as "||", while the lines after it still
         // reach their own fields.
         return e.volume + "|" + e.name + "|" + e.driveLetter + "|" + e.viewLevel + "|" + e.downloadLevel + "|" +
                e.typeFilePath + "|" + e.type;
       },
       "V1|Name||10|20|C:\\CD\\T.TXT|PCB"},
      {"cd-rom lines do not set BBS values",
       {"[CDROMS]", "cdroms=1", "volume=sysop=X", "", "", "", "", "", ""},
       [](auto& c) { return c.sysop; },
       ""},
  };
  // The first function puts a row into words, the second runs it and checks the result.
  ForEachCase(
      cases,
      [](const ReadCase& c) {
        // The brackets make leading and trailing spaces visible, as in "leading spaces kept:
        // [sysop=  Jo  ]".
        std::string in = std::string(c.what) + ":";
        for (const std::string& l : c.lines) in += " [" + l + "]";
        return in;
      },
      [](const ReadCase& c) {
        // Each row gets a program run of its own instead of the fixture's. Reading leaves values
        // alone that the file does not mention, so a shared run would let earlier rows show
        // through in the rows that expect an empty field.
        ProgramRun p;
        p.WriteIni(Join(c.lines));
        ReadConfig(p.run.config);
        EXPECT_EQ(c.field(p.run.config.cfg), c.expected);
      });
}

// Eleven records are offered to a table whose last entry is 9. The surplus must neither overwrite
// entry 9 nor stop the reader from going on.
TEST_F(ConfigTest, MoreThanNineProtocolsReadsNine) {
  std::vector<std::string> lines = {"[External Protocols]"};
  for (int i = 1; i <= 11; ++i) {
    lines.push_back("protocol type=P" + std::to_string(i));
    // The remainder keeps the menu letter to one character: records 10 and 11 get "0" and "1".
    lines.push_back("protocol menu letter=" + std::to_string(i % 10));
    lines.push_back("protocol batchname=C:\\P\\P" + std::to_string(i) + ".BAT");
  }
  // This line stands behind the two surplus records, so its value arrives just when the reader has
  // got past them.
  lines.push_back("sysop=after");
  Read(lines);
  EXPECT_EQ(run.config.cfg.protocols[9].type, "P9");
  EXPECT_EQ(run.config.cfg.protocols[9].batchName, "P9.BAT");
  EXPECT_EQ(run.config.cfg.sysop, "after");
}

// A gap between two records costs no table entry: after the empty line, the note and the sysop
// line, Zmodem becomes protocol 2. The last line repeats a protocol key after [CDROMS], where it
// must no longer count.
TEST_F(ConfigTest, ProtocolsAfterABrokenLineAreStillRead) {
  Read({"[External Protocols]", "protocol type=Xmodem", "protocol menu letter=X", "protocol batchname=C:\\T\\X.BAT",
        "", "; a note of the sysop", "sysop=Jo", "protocol type=Zmodem", "protocol menu letter=Z",
        "protocol batchname=C:\\T\\Z.BAT", "[CDROMS]", "cdroms=0", "protocol type=NotOne"});
  EXPECT_EQ(run.config.cfg.protocols[1].type, "Xmodem");
  EXPECT_EQ(run.config.cfg.protocols[2].type, "Zmodem");
  EXPECT_EQ(run.config.cfg.protocols[2].batchName, "Z.BAT");
  EXPECT_EQ(run.config.cfg.protocols[3].type, "");  // a header ends the section
  EXPECT_EQ(run.config.cfg.sysop, "Jo");            // the stray line is an ordinary line
  EXPECT_EQ(run.config.cfg.cdromCount, "0");
}

TEST_F(ConfigTest, FileEndingInsideARecordStopsCleanly) {
  // The file ends after two of the record's three lines. What was read stays, and the batch name
  // is left empty.
  Read({"[External Protocols]", "protocol type=Xmodem", "protocol menu letter=x"});
  EXPECT_EQ(run.config.cfg.protocols[1].type, "Xmodem");
  EXPECT_EQ(run.config.cfg.protocols[1].menuLetter, "X");
  EXPECT_EQ(run.config.cfg.protocols[1].batchName, "");

  // A marker value, put in before the second read: if the reader cleared or filled fields the file
  // has no line for, it would be gone.
  run.config.cfg.cdroms[1].type = "kept";
  // The count promises three records, but the file stops at the third of the first record's seven
  // lines. The count is still kept as written.
  Read({"[CDROMS]", "cdroms=3", "volume=V1", "cdrom name=Disc", "cdrom drive letter=E"});
  EXPECT_EQ(run.config.cfg.cdroms[1].driveLetter, "E");
  EXPECT_EQ(run.config.cfg.cdroms[1].type, "kept");
  EXPECT_EQ(run.config.cfg.cdromCount, "3");
}

TEST_F(ConfigTest, RecordsNeverRunIntoTheNextSection) {
  // The count says 2 but one record follows. Taking the second record's lines blindly by position
  // would swallow the [External Protocols] header and the protocol behind it, and protocol 1 would
  // stay empty.
  Read({"[CDROMS]", "cdroms=2", "volume=V1", "cdrom name=A", "cdrom drive letter=E", "view directory level=1",
        "download level=2", "cdtype filepath=F", "cdtype=T", "[External Protocols]", "protocol type=Zmodem",
        "protocol menu letter=Z", "protocol batchname=C:\\T\\Z.BAT"});
  EXPECT_EQ(run.config.cfg.cdroms[1].type, "T");
  EXPECT_EQ(run.config.cfg.protocols[1].type, "Zmodem");
}

TEST_F(ConfigTest, CountsAboveTheTablesStopAtTheTables) {
  // The node table ends at 99 and the CD-ROM table at 50, so both counts, and the lines that go
  // with them, reach past their tables.
  std::vector<std::string> lines = {"nodes=150"};
  for (int n = 1; n <= 150; ++n) lines.push_back("node" + std::to_string(n) + "=P" + std::to_string(n));
  lines.push_back("[CDROMS]");
  lines.push_back("cdroms=60");
  for (int n = 1; n <= 60; ++n) {
    lines.push_back("volume=V" + std::to_string(n));
    // The volume line and six fillers make up the seven lines of a record. The fillers hold no
    // key, but they are needed to keep the next volume line at the start of a record.
    for (int f = 0; f < 6; ++f) lines.push_back("x");
  }
  Read(lines);
  // The count keeps the text of the file, even though entries past the table are dropped. Code
  // that loops up to the count must therefore apply the table's limit itself.
  EXPECT_EQ(run.config.cfg.nodeCount, "150");
  EXPECT_EQ(run.config.cfg.nodes[99].path, "P99");
  EXPECT_EQ(run.config.cfg.cdromCount, "60");
  EXPECT_EQ(run.config.cfg.cdroms[50].volume, "V50");
}

// Door lines never change BBS, node or COM port values; a door section runs
// from its header to the next line beginning with "[".
TEST_F(ConfigTest, DoorSectionsDoNotSetBbsValues) {
  // The second door has the same name as the program's own [BBS] header. Which of the two a header
  // means depends on whether it stands before or after the single-space line.
  Doors({"Blackjack", "BBS"});
  // In the door area the same keys come again with other values: sysop, node1, comport1 and nodes.
  // Each must stay with its door. The second [CDROMS] ends Blackjack's section, and the lone "["
  // ends the door BBS, so "bbs version=after" belongs to neither a listed door nor the program.
  Read({"[BBS]", "sysop=Jo", "nodes=2", "node1=C:\\N1\\DOOR.SYS", "comport1 irq=4", "[CDROMS]", "cdroms=0", " ",
        "[Blackjack]", "max nodes=9", "Sysop=Bj", "node1=C:\\BJ", "comport1 irq=9", "bbs name=BJ", "[CDROMS]",
        "[Unlisted door]", "sysop=U", "[BBS]", "nodes=7", "[", "bbs version=after"});
  EXPECT_EQ(run.config.cfg.sysop, "Jo");
  EXPECT_EQ(run.config.cfg.nodeCount, "2");
  EXPECT_EQ(run.config.cfg.nodes[1].path, "C:\\N1\\DOOR.SYS");
  EXPECT_EQ(run.config.cfg.comPorts[1].irq, "4");
  EXPECT_EQ(run.config.cfg.bbsName, "");
  EXPECT_EQ(run.config.cfg.bbsVersion, "");  // "[" is a header too: a door's section of no listed door
  EXPECT_EQ(run.config.cfg.doorTexts[1], "[Blackjack]\r\nmax nodes=9\r\nSysop=Bj\r\nnode1=C:\\BJ\r\ncomport1 irq=9\r\nbbs name=BJ\r\n");
  // After the single-space line a listed door's header is the door's own.
  EXPECT_EQ(run.config.cfg.doorTexts[2], "[BBS]\r\nnodes=7\r\n");
}

// The door list again holds "BBS", the name of the program's first header. The door area starts at
// the last line, a single space with nothing behind it, so the door's text must stay empty.
TEST_F(ConfigTest, OwnHeadersBeforeTheDoorsStayTheProgramsOwn) {
  Doors({"BBS"});
  // A stray blank-looking line must not turn the protocol section into a door.
  Read({"[BBS]", "sysop=Jo", "  ", "[External Protocols]", "protocol type=Zmodem", "protocol menu letter=Z",
        "protocol batchname=C:\\T\\Z.BAT", "[CDROMS]", "cdroms=0", " "});
  EXPECT_EQ(run.config.cfg.sysop, "Jo");
  EXPECT_EQ(run.config.cfg.protocols[1].type, "Zmodem");
  EXPECT_EQ(run.config.cfg.doorTexts[1], "");
}

TEST_F(ConfigTest, DoorSections) {
  // The names go into entries 1 to 6 in this order. The first has spaces around it and other
  // capitals than its header, [my door], and must match all the same.
  Doors({"  My Door  ", "Second", "Missing", "Twice", "Adjacent", "Thrice"});
  // Stands for a text already in memory; the file below has no [Missing] section that could
  // replace it.
  run.config.cfg.doorTexts[3] = "[Missing]\r\nold=1\r\n";
  // A header ends one door's section and can still open another's: [Second] closes My Door's and
  // starts its own. For one and the same door the closing header does not count as a new start. So
  // [THRICE] just ends [Thrice], and [thrice] then opens a section whose t=3 replaces t=1. For
  // Twice, [Other] does the closing, so [TWICE] counts.
  Read({"[BBS]", " ", "[my door]", "", "key1=a", "", "key2=b ", "[Second]", "k=1", "[Twice]", "v=1", "[Other]",
        "[TWICE]", "v=2", "[Adjacent]", "a=1", "[ADJACENT]", "a=2", "[Thrice]", "t=1", "[THRICE]", "t=2",
        "[thrice]", "t=3"});
  EXPECT_EQ(run.config.cfg.doorTexts[1], "[my door]\r\nkey1=a\r\nkey2=b \r\n");  // as written, empty lines dropped
  EXPECT_EQ(run.config.cfg.doorTexts[2], "[Second]\r\nk=1\r\n");
  EXPECT_EQ(run.config.cfg.doorTexts[3], "[Missing]\r\nold=1\r\n");  // no section: kept
  EXPECT_EQ(run.config.cfg.doorTexts[4], "[TWICE]\r\nv=2\r\n");       // a later repetition replaces
  // ...but the header that ends a taken section is not compared itself.
  EXPECT_EQ(run.config.cfg.doorTexts[5], "[Adjacent]\r\na=1\r\n");
  // The header after that end starts a section again.
  EXPECT_EQ(run.config.cfg.doorTexts[6], "[thrice]\r\nt=3\r\n");
}

TEST_F(ConfigTest, FindDoorSectionGivesTheReadersSection) {
  Doors({"Alpha", "Beta"});
  // The file is only written here, not read into the configuration, because FindDoorSection works
  // on the loaded lines and the door list.
  WriteIni({"[BBS]", "key=bbs", " ", "[Alpha]", "key=a", "", "[Beta]", "key=b"});
  std::vector<std::string> lines, section;
  ASSERT_TRUE(LoadConfigLines(run.config, lines).ok());
  // The name is matched without its outer spaces and in any case, as the reader does it. The
  // section comes back as separate lines without CR LF, starting with the header as written.
  ASSERT_TRUE(FindDoorSection(lines, run.config.cfg, " BETA ", section));
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(section, (std::vector<std::string>{"[Beta]", "key=b"}));
  EXPECT_FALSE(FindDoorSection(lines, run.config.cfg, "Gamma", section));
}

TEST_F(ConfigTest, LineEndsOfAnyKind) {
  // Written as raw text, since Join would give each line CR LF. It holds a lone LF, a lone CR, a
  // CR LF and a last line with no end at all.
  host.WriteFile("TARNVIK/TARNVIK.INI", "bbs name=A\nsysop=B\rnodes=2\r\nnode2=C");
  ReadConfig(run.config);
  EXPECT_EQ(run.config.cfg.bbsName, "A");
  EXPECT_EQ(run.config.cfg.sysop, "B");
  EXPECT_EQ(run.config.cfg.nodes[2].path, "C");
}

// First run: no TARNVIK.INI.
TEST_F(ConfigTest, FirstRunWritesTheDefaultFileAndTheMarker) {
  // With no file there, this one call writes the default file and the marker and then reads the
  // values back from it, so the fields below are checked through the real reader.
  ReadConfig(run.config);
  std::vector<std::string> expected = DefaultConfigLines('C');
  EXPECT_EQ(expected.size(), 41u);
  // IniLines also fails the test if a line of the written file does not end in CR LF.
  EXPECT_EQ(IniLines(), expected);
  EXPECT_EQ(expected[22], "protocol batchname=C:\\TARNVIK\\EXTSX.BAT");
  // The last line is the single space behind which the door sections start.
  EXPECT_EQ(expected[40], " ");
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.KEY"), "03-03-1993\r\n");

  const SetupConfig& c = run.config.cfg;
  EXPECT_EQ(c.nodeCount, "1");
  EXPECT_EQ(c.nodes[1].baud, "AUTO");
  EXPECT_EQ(c.nodes[1].lock, "NO LOCK");
  EXPECT_EQ(c.nodes[1].comPort, "1");
  EXPECT_EQ(c.nodes[1].path, "");
  EXPECT_EQ(c.bbsName, "");
  EXPECT_EQ(c.sysop, "");
  EXPECT_EQ(c.bbsType, "GAP");
  EXPECT_EQ(c.bbsData, "DOOR.SYS");
  EXPECT_EQ(c.bbsVersion, "6/S");
  EXPECT_EQ(c.comPorts[3].base, "03E8");
  EXPECT_EQ(c.cdromCount, "0");
  // Split off the protocols' batch paths; the names checked below have therefore lost their
  // directory.
  EXPECT_EQ(c.batchDirectory, "C:\\TARNVIK");
  const char* types[] = {"Xmodem", "Xmodem 1K", "Xmodem 1K-G", "Ymodem-G", "Zmodem", "HS-Link", ""};
  const char* letters[] = {"X", "1", "F", "G", "Z", "H", ""};
  const char* batches[] = {"EXTSX.BAT", "EXTS1.BAT", "EXTSF.BAT", "EXTSG.BAT", "EXTSZ.BAT", "EXTSH.BAT", ""};
  // Seven entries are compared with protocols 1 to 7. The default file has six, so the seventh,
  // empty one shows that nothing was read past them.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(c.protocols[i + 1].type, types[i]);
    EXPECT_EQ(c.protocols[i + 1].menuLetter, letters[i]);
    EXPECT_EQ(c.protocols[i + 1].batchName, batches[i]);
  }
}

// The first-run test's 03-03 reads the same with day and month swapped. 12-09 settles the order,
// and also shows that a one-digit day gets a leading zero.
TEST_F(ConfigTest, MarkerDateIsTodaysInMonthDayYear) {
  std::tm t{};
  // Years count from 1900 and months from 0, so 124 and 11 mean December 2024.
  t.tm_year = 124;
  t.tm_mon = 11;
  t.tm_mday = 9;
  t.tm_hour = 12;
  // A negative value leaves it to the time conversion to find out whether daylight saving time
  // applies.
  t.tm_isdst = -1;
  host.SetLocalTime(t);
  WriteDefaultConfig(run.config);
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.KEY"), "12-09-2024\r\n");
}

TEST_F(ConfigTest, PresentFileNeverRewritesTheMarker) {
  WriteIni({"sysop=Jo"});
  // A date the reader would not write by itself, so a rewritten marker would show.
  host.WriteFile("TARNVIK/TARNVIK.KEY", "01-01-1990\r\n");
  ReadConfig(run.config);
  EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.KEY"), "01-01-1990\r\n");
  EXPECT_EQ(IniLines(), (std::vector<std::string>{"sysop=Jo"}));
}

// Does not use the fixture, because it needs two drives of its own: the program on C, the current
// directory on D.
TEST(ConfigFirstRun, BatchFilesNameTheCurrentDrive) {
  ScriptedHost host;
  // Drive C holds the program, the working directory lies on drive D.
  std::filesystem::create_directories(host.Dir() / "c" / "TARNVIK");
  // Drive C is a directory inside the one that serves as drive D. The mapping is set before
  // ResetFiles, and the check of the current drive makes sure that it took effect.
  host.env["TARNVIK_DRIVE_C"] = (host.Dir() / "c").string();
  host.env["TARNVIK_DRIVE_D"] = host.Dir().string();
  host.ResetFiles();
  ASSERT_EQ(host.Files().CurrentDrive(), 'D');
  tarn::Session run(host);
  run.config.ProgramDir = "C:\\TARNVIK\\";
  run.config.ConfigPath = "C:\\TARNVIK\\TARNVIK.INI";
  ReadConfig(run.config);
  std::vector<std::string> lines = CrLfLines(host.ReadFile("c/TARNVIK/TARNVIK.INI"));
  ASSERT_EQ(lines.size(), 41u);
  // The file itself lies on drive C, yet its batch paths carry the current drive's letter. Batch
  // lines are three apart, so the sixth protocol's is at 22 + 5 * 3 = 37.
  EXPECT_EQ(lines[22], "protocol batchname=D:\\TARNVIK\\EXTSX.BAT");
  EXPECT_EQ(lines[37], "protocol batchname=D:\\TARNVIK\\EXTSH.BAT");
  EXPECT_EQ(run.config.cfg.batchDirectory, "D:\\TARNVIK");
}

TEST_F(ConfigTest, DefaultFileThatCannotBeWrittenEndsTheRunWithAMessage) {
  // The hook is asked at the steps of a file operation; a code other than 0 makes that step fail,
  // here the creation of any file.
  host.Files().faultHook = [](const FileStep& s) { return s.step == "create" ? kDosAccessDenied : 0; };
  const ConfigRead read = ReadConfig(run.config);
  EXPECT_FALSE(read.read);
  // Finding the text at position 0 checks how the message starts and leaves the rest of it open.
  EXPECT_EQ(read.fatal.rfind("No default configuration written. TARNVIK.INI not saved: access denied", 0), 0u)
      << read.fatal;
  ASSERT_EQ(read.notes.size(), 1u);
  EXPECT_EQ(read.notes[0].text, read.fatal);  // said once with a pause, then stays on the screen
  EXPECT_EQ(run.pc.con.Text(24, 1, 80), std::string(80, ' ')) << "the read itself shows nothing";
  // Reading and telling are separate: ReadConfig just returns the message, and ShowReadResult
  // draws it and ends the run by throwing ProgramExit.
  EXPECT_THROW(ShowReadResult(run.pc, run.sound, read), ProgramExit);
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.INI"));
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.KEY"));
  EXPECT_NE(run.pc.con.Text(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(run.pc.con.At(24, 1).attr, MakeAttr(15, 4));
  // Why, without an old file that never was; alone on the screen, with the
  // cursor below it, so the terminal keeps it once the program has ended.
  const std::string shown = run.pc.con.Text(23, 1, 80) + run.pc.con.Text(24, 1, 80);
  EXPECT_NE(shown.find("No default configuration written. TARNVIK.INI not saved: access denied"), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("old file"), std::string::npos) << shown;
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(run.pc.con.Text(row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(run.pc.con.Row(), 25);
  EXPECT_EQ(run.pc.con.Col(), 1);
}

}  // namespace
}  // namespace tarn::test

namespace tarn::test {
namespace {

// A header that is not the program's own and no listed door's, before the
// door area, hides none of the lines after it from the reader.
TEST_F(ConfigTest, UnknownHeadersBeforeTheDoorsHideNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"a hand-added header after nodes=",
       {"[BBS]", "nodes=2", "[Node Settings]", "node2=C:\\N2\\DOOR.SYS", "node2 baud=9600", "comport2 irq=7",
        "sysop=Jo", "[CDROMS]", "cdroms=0", " "}},
      {"a file that starts with another header",
       {"[Tarnvik Setup]", "nodes=2", "node2=C:\\N2\\DOOR.SYS", "node2 baud=9600", "comport2 irq=7", "sysop=Jo"}},
  };
  for (const auto& c : cases) {
    // A fresh session on the same host for each case, so no value of the previous file can make
    // the checks pass.
    tarn::Session r(host);
    r.config.ProgramDir = run.config.ProgramDir;
    r.config.ConfigPath = run.config.ConfigPath;
    // The door list is not empty, but neither header names this door, so the headers are compared
    // and still open no door section.
    r.config.cfg.doorNames[1] = DoorEntry("Blackjack");
    r.config.cfg.doorCount = 1;
    WriteIni(c.lines);
    ReadConfig(r.config);
    EXPECT_EQ(r.config.cfg.nodeCount, "2") << c.what;
    EXPECT_EQ(r.config.cfg.nodes[2].path, "C:\\N2\\DOOR.SYS") << c.what;
    EXPECT_EQ(r.config.cfg.nodes[2].baud, "9600") << c.what;
    EXPECT_EQ(r.config.cfg.comPorts[2].irq, "7") << c.what;
    EXPECT_EQ(r.config.cfg.sysop, "Jo") << c.what;
    // And a save writes them back rather than empty.
    ASSERT_TRUE(WriteConfig(r.config).saved) << c.what;
    std::vector<std::string> saved = IniLines();
    // Whole lines are compared, so a saved "node2=" that had lost its path would not count as
    // found.
    for (const char* line : {"nodes=2", "node2=C:\\N2\\DOOR.SYS", "node2 baud=9600", "comport2 irq=7", "sysop=Jo"})
      EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end()) << c.what << ": " << line;
  }
}

// A listed door's section before the door area is still that door's.
TEST_F(ConfigTest, ListedDoorBeforeTheDoorAreaIsStillADoor) {
  Doors({"Blackjack"});
  // The door's section stands between the program's own, without a single-space line before it.
  // [CDROMS] ends it, and its sysop line must not replace Jo.
  Read({"[BBS]", "sysop=Jo", "[Blackjack]", "sysop=Bj", "[CDROMS]", "cdroms=0", " "});
  EXPECT_EQ(run.config.cfg.sysop, "Jo");
  EXPECT_EQ(run.config.cfg.doorTexts[1], "[Blackjack]\r\nsysop=Bj\r\n");
}

// Each protocol section's batch paths are split at its own end: a second
// section's directory is not replaced by the first one's.
TEST_F(ConfigTest, SecondProtocolSectionKeepsItsOwnDirectory) {
  // The second section starts again at entry 1, so Kermit replaces Xmodem while entries 2 and 3
  // stay from the first. If the paths were split once at the end of the file, entry 3 would still
  // hold C:\OLD\Z.BAT and, as the highest with a directory, would win over D:\NEW. Splitting at
  // each section's end has already reduced it to Z.BAT by then.
  Read({"[External Protocols]", "protocol type=Xmodem", "protocol menu letter=X", "protocol batchname=C:\\OLD\\X.BAT",
        "protocol type=Ymodem", "protocol menu letter=Y", "protocol batchname=C:\\OLD\\Y.BAT",
        "protocol type=Zmodem", "protocol menu letter=Z", "protocol batchname=C:\\OLD\\Z.BAT", "[CDROMS]",
        "cdroms=0", "[EXTERNAL PROTOCOLS]", "protocol type=Kermit", "protocol menu letter=K",
        "protocol batchname=D:\\NEW\\K.BAT"});
  EXPECT_EQ(run.config.cfg.batchDirectory, "D:\\NEW");
  EXPECT_EQ(run.config.cfg.protocols[1].type, "Kermit");
  EXPECT_EQ(run.config.cfg.protocols[1].batchName, "K.BAT");
  EXPECT_EQ(run.config.cfg.protocols[2].batchName, "Y.BAT");
  EXPECT_EQ(run.config.cfg.protocols[3].batchName, "Z.BAT");
}

}  // namespace
}  // namespace tarn::test
