/*
 * Checks how the door list, the door sections and a door's values are read from text. The parsing
 * tests hand the text over as a LineSource made by Lines; the others write files to a ScriptedHost
 * and reach them through a Session's config, whose ProgramDir or ConfigPath must be set first
 * because it says where to look. The host can also make a chosen read fail, which shows what is
 * kept when a file breaks off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/door_file.h"
#include "session/session.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

// A line source over a text with CR LF line ends.
LineSource Lines(const std::string& text) {
  // The lines and the read position are held by shared pointers, so they outlive this call and
  // copies of the returned lambda go on from one common position.
  auto lines = std::make_shared<std::vector<std::string>>();
  size_t pos = 0;
  // A CR LF that closes the text adds no empty line after it, as pos then equals the size. A last
  // part without CR LF is still taken as a line.
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines->push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  auto at = std::make_shared<size_t>(0);
  return [lines, at](std::string& line) {
    if (*at >= lines->size()) return false;
    line = (*lines)[(*at)++];
    return true;
  };
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Builds the 17-character cell the list stores: one blank, the name, then blanks. "Beta" gets 12
// blanks after it, a 16-character name fills the cell, and more would be cut.
std::string Padded(const std::string& name) { return (" " + name + std::string(17, ' ')).substr(0, 17); }

// The number starts at the seventh character, right after "DOORS=", so "123456 2" gives 2. Names
// beyond the count are ignored, and a count larger than the names present is lowered to them, as 5
// to 2.
TEST(DoorList, Table) {
  struct Case {
    const char* name;
    std::string file;
    int wantCount;
    std::vector<std::string> wantNames;  // entries 1..
  } cases[] = {
      {"plain", Join({"DOORS=3", "Alpha", "Beta", "Gamma"}), 3, {"Alpha", "Beta", "Gamma"}},
      {"first six characters are not read", Join({"123456 2", "A", "B", "C"}), 2, {"A", "B"}},
      {"count rounds to a whole number", Join({"DOORS=2.6", "A", "B", "C"}), 3, {"A", "B", "C"}},
      {"no number is no doors", Join({"DOORS=none", "A"}), 0, {}},
      {"negative is no doors", Join({"DOORS=-4", "A"}), 0, {}},
      {"a long name keeps 16 characters", Join({"DOORS=1", "Twenty Characters!!"}), 1, {"Twenty Character"}},
      {"leading blanks are kept in the entry", Join({"DOORS=1", "  Lead"}), 1, {"  Lead"}},
      {"a list cut short counts the names there", Join({"DOORS=5", "A", "B"}), 2, {"A", "B"}},
      {"empty file", "", 0, {}},
  };
  for (const Case& c : cases) {
    SetupConfig cfg;
    ParseDoorList(Lines(c.file), cfg);
    EXPECT_EQ(cfg.doorCount, c.wantCount) << c.name;
    for (size_t i = 0; i < c.wantNames.size(); ++i) EXPECT_EQ(cfg.doorNames[i + 1], Padded(c.wantNames[i])) << c.name;
    // Cells past the count must be blank, from entry 3 on for a count of 2. ASSERT ends the test
    // at the first wrong one.
    for (int i = c.wantCount + 1; i <= kMaxDoors; ++i) ASSERT_EQ(cfg.doorNames[i], std::string(17, ' ')) << c.name;
  }
}

TEST(DoorList, MoreThanAHundredFillsTheTable) {
  std::vector<std::string> lines = {"DOORS=150"};
  for (int i = 1; i <= 150; ++i) lines.push_back("Door " + std::to_string(i));
  SetupConfig cfg;
  ParseDoorList(Lines(Join(lines)), cfg);
  EXPECT_EQ(cfg.doorCount, 100);
  EXPECT_EQ(cfg.doorNames[100], Padded("Door 100"));
}

TEST(DoorList, ReadFromTheProgramDirectory) {
  ScriptedHost host;
  tarn::Session run(host);
  run.config.ProgramDir = "C:\\TARNVIK\\";
  host.WriteFile("TARNVIK/TARNVIK.DAT", Join({"DOORS=2", "Frost", "Keep"}));
  ASSERT_TRUE(ReadDoorList(run.config).ok());
  EXPECT_EQ(run.config.cfg.doorCount, 2);
  EXPECT_EQ(run.config.cfg.doorNames[2], Padded("Keep"));
  // Read again each time the list opens: a file that cannot be read says
  // why and leaves the list read before.
  run.config.ProgramDir = "C:\\NOWHERE\\";
  Status missing = ReadDoorList(run.config);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().reason, "C:\\NOWHERE\\TARNVIK.DAT cannot be read (path not found)");
  EXPECT_EQ(run.config.cfg.doorCount, 2);
  // A read fault part-way is no end of the list: the list before stays.
  run.config.ProgramDir = "C:\\TARNVIK\\";
  host.WriteFile("TARNVIK/TARNVIK.DAT", Join({"DOORS=3", "Frost", "Keep", "Third"}));
  int reads = 0;
  // The && raises the counter on read steps only, and == 3 makes just the third one fail; reads
  // after it go through again.
  host.Files().faultHook = [&](const FileStep& s) { return s.step == "read" && ++reads == 3 ? kDosReadFault : 0; };
  Status cut = ReadDoorList(run.config);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().reason, "C:\\TARNVIK\\TARNVIK.DAT cannot be read (read fault)");
  EXPECT_EQ(run.config.cfg.doorCount, 2);
  EXPECT_EQ(run.config.cfg.doorNames[2], Padded("Keep"));
  // A door with no section of its own looks its keys up in TARNVIK.INI: a
  // fault before the key is found is noted, the value left as it was.
  run.config.ConfigPath = "C:\\TARNVIK\\TARNVIK.INI";
  host.WriteFile("TARNVIK/TARNVIK.INI", Join({"[BBS SETUP]", "bbs name=x", "TURNS=9"}));
  // The hook is still set and shares this counter by reference. Without the reset it would stand
  // at 3 or more and no read of the second file would fail.
  reads = 0;
  std::string value = "default";
  run.config.readFault.clear();
  LookUpDoorValue(run.config, "", "TURNS=", value);
  EXPECT_EQ(value, "default");
  EXPECT_EQ(run.config.readFault, "C:\\TARNVIK\\TARNVIK.INI cannot be read (read fault)");
  // The hook refers to the local counter, so it is taken off before that goes out of scope.
  host.Files().faultHook = nullptr;
  run.config.readFault.clear();
  LookUpDoorValue(run.config, "", "TURNS=", value);
  EXPECT_EQ(value, "9");
  EXPECT_EQ(run.config.readFault, "");
}

// The limit is read from the two characters in front of " Characters Max.": " 8" gives 8, but "(8"
// gives 0 because it does not begin as a number. A text without the exact phrase falls back to 70.
TEST(DoorSettingRules, InputLimit) {
  struct Case {
    std::string description;
    int want;
  } cases[] = {
      {"Name of the board (25 Characters Max.)", 25},
      {"Code 08 Characters Max.", 8},
      {"Code  8 Characters Max.", 8},
      {"no limit given here", 70},
      {"bracket then digit: (8 Characters Max.)", 0},
      {"Characters Max. at the very start", 0},
      {"5 Characters Max.", 5},
      {"case matters: 12 characters max.", 70},
      {"first one counts: 12 Characters Max. 34 Characters Max.", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(DoorInputLimit(c.description), c.want) << c.description;
}

// The key's first character decides. Up to 'Z' in ASCII order, digits included, the whole value
// becomes upper case; from '[' on, the next code after 'Z', it stays as it is.
TEST(DoorSettingRules, ValueCase) {
  struct Case {
    std::string key, value, want;
  } cases[] = {
      {"Name=", "abc Def", "ABC DEF"}, {"name=", "abc Def", "abc Def"}, {"Zone=", "z", "Z"},
      {"1ST=", "x", "X"},              {"[x=", "x", "x"},               {"_x=", "x", "x"},
      {"`x=", "x", "x"},               {"", "x", "x"},
  };
  for (const Case& c : cases) {
    std::string v = c.value;
    ApplyDoorValueCase(c.key, v);
    EXPECT_EQ(v, c.want) << c.key;
  }
}

struct Walked {
  std::vector<std::string> headers;
  std::vector<std::vector<DoorSetting>> sections;
};

Walked Walk(const std::string& file, const std::string& doorName) {
  Walked w;
  DoorSectionReader r(Lines(file), doorName);
  std::string header;
  // The settings of one section are read to their end before the next header is asked for, as both
  // calls draw on the same line source.
  while (r.NextSection(header)) {
    w.headers.push_back(header);
    // Added before any setting is read, so a section without settings still counts.
    w.sections.emplace_back();
    DoorSetting s;
    while (r.NextSetting(s)) w.sections.back().push_back(s);
  }
  return w;
}

TEST(DoorSections, FindsTheDoorsSectionsOnly) {
  // A section is a header, a count, then key, default and description lines for each setting.
  // Under [keep] the count of 2 makes "[END]", "key" and "default" the second setting;
  // "description" is passed over, and the next "[END]" stops the search before the last [Keep].
  std::string file = Join({"DOORS=2", "Frost Trade", "  Keep  ",
                           "[FROST TRADE]", "1", "A=", "1", "frost", "[keep]", "2", "Name=", "", "desc one",
                           "[END]", "key", "default", "description", "[END]", "[Keep]", "1", "Late=", "x", "y"});
  Walked keep = Walk(file, "  Keep  ");
  ASSERT_EQ(keep.headers, std::vector<std::string>{"[keep]"}) << "header as written; lines after [END] unread";
  ASSERT_EQ(keep.sections[0].size(), 2u);
  EXPECT_EQ(keep.sections[0][0].key, "Name=");
  EXPECT_EQ(keep.sections[0][0].description, "desc one");
  // A key line that reads "[END]" is a key: only the top level stops there.
  EXPECT_EQ(keep.sections[0][1].key, "[END]");
  EXPECT_EQ(keep.sections[0][1].defaultValue, "key");

  Walked frost = Walk(file, " Frost Trade      ");
  ASSERT_EQ(frost.headers.size(), 1u);
  EXPECT_EQ(frost.sections[0][0].defaultValue, "1");
}

TEST(DoorSections, RepeatedHeaderIsGoneThroughTwice) {
  std::string file = Join({"DOORS=1", "D", "[D]", "1", "A=", "1", "a", "[D]", "1", "B=", "2", "b", "[END]"});
  Walked w = Walk(file, "D");
  ASSERT_EQ(w.headers.size(), 2u);
  EXPECT_EQ(w.sections[1][0].key, "B=");
}

TEST(DoorSections, BrokenFilesStopAtTheirEnd) {
  // A setting counts only when all three of its lines are there, so B= with no description is
  // dropped. A count too large for 32 bits ends with the text, and -3 gives no settings.
  struct Case {
    const char* name;
    std::string file;
    size_t wantSections;
    size_t wantSettings;  // in the last section
  } cases[] = {
      {"no [END]", Join({"DOORS=1", "D", "[D]", "1", "A=", "1", "a"}), 1, 1},
      {"ends inside a setting", Join({"DOORS=1", "D", "[D]", "3", "A=", "1", "a", "B=", "2"}), 1, 1},
      {"ends after the header", Join({"DOORS=1", "D", "[D]"}), 1, 0},
      {"huge count", Join({"DOORS=1", "D", "[D]", "99999999999", "A=", "1", "a"}), 1, 1},
      {"negative count", Join({"DOORS=1", "D", "[D]", "-3", "A=", "1", "a", "[END]"}), 1, 0},
      {"no section", Join({"DOORS=1", "D", "[END]"}), 0, 0},
      {"blanks around the brackets do not match", Join({"DOORS=1", "D", " [D]", "[D] ", "[END]"}), 0, 0},
      {"an empty key is passed over", Join({"DOORS=1", "D", "[D]", "2", "", "x", "y", "B=", "2", "b", "[END]"}), 1, 1},
  };
  for (const Case& c : cases) {
    Walked w = Walk(c.file, "D");
    ASSERT_EQ(w.sections.size(), c.wantSections) << c.name;
    if (c.wantSections) {
      EXPECT_EQ(w.sections.back().size(), c.wantSettings) << c.name;
    }
  }
}

TEST(DoorSections, ACellWithoutADoorHasNoSection) {
  // Seventeen blanks are what an unused cell of the door list holds; such a cell must not match
  // the header "[]".
  Walked w = Walk(Join({"DOORS=1", "D", "[]", "1", "A=", "1", "a", "[END]"}), std::string(17, ' '));
  EXPECT_TRUE(w.sections.empty());
}

class DoorValueTest : public ::testing::Test {
 protected:
  DoorValueTest() : run(host) {
    run.config.ConfigPath = "C:\\TARNVIK.INI";
    host.WriteFile("TARNVIK.INI", Join({"[BBS SETUP]", "bbs name=Harbour Light", "sysop=Mia", " ",
                                        "[Frost]", "REGISTRATION=FROST-1111", "Level=3", "",
                                        "[Keep]", "registration=KEEP-2222  ", "BBSNAME=Other", "NAME=Own", ""}));
  }
  std::string Look(const std::string& section, const std::string& key, std::string value = "default") {
    LookUpDoorValue(run.config, section, key, value);
    return value;
  }
  // Declared before run, which is built on it and must be destroyed first.
  ScriptedHost host;
  tarn::Session run;
};

TEST_F(DoorValueTest, TwoDoorsSharingAKeyEachSeeTheirOwn) {
  std::string frost = Join({"[Frost]", "REGISTRATION=FROST-1111", "Level=3"});
  // BBSNAME=Other comes first and contains NAME=, so taking the first line that holds the key
  // would give "Other".
  std::string keep = Join({"[Keep]", "registration=KEEP-2222  ", "BBSNAME=Other", "NAME=Own"});
  EXPECT_EQ(Look(frost, "REGISTRATION="), "FROST-1111");
  EXPECT_EQ(Look(keep, "REGISTRATION="), "KEEP-2222") << "own section, any case, trailing blanks gone";
  // A key the door's section lacks keeps the default: never another door's value.
  EXPECT_EQ(Look(frost, "NAME="), "default");
  // The setting's own line wins over a line that merely contains its key.
  EXPECT_EQ(Look(keep, "NAME="), "Own");
}

TEST_F(DoorValueTest, DoorWithoutSectionSearchesTheWholeFile) {
  EXPECT_EQ(Look("", "REGISTRATION="), "FROST-1111") << "first line of the file holding the key";
  EXPECT_EQ(Look("", "BBS NAME="), "Harbour Light");
  EXPECT_EQ(Look("", "MISSING="), "default");
  EXPECT_EQ(Look("", ""), "default") << "an empty key names nothing";
  run.config.ConfigPath = "C:\\NONE.INI";
  EXPECT_EQ(Look("", "SYSOP="), "default");
}

}  // namespace
}  // namespace tarn
