/*
 * Drives the door pager and checks what the user saw, what the run holds in memory and what
 * reached TARNVIK.INI. Tests of whole runs write a generated TARNVIK.DAT to a scripted host, read
 * it, queue keys or mouse moves, and then let DoorMenu or RunPickedDoor consume them. The input
 * has to be queued first, because the call comes back only when the pager is over. The host copies
 * the screen at each key taken, so shots[n] shows the effect of the keys before key n. Focus
 * numbers 1 to 20 are cells, 21 is Next Page and 22 is Done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/door_file.h"
#include "host/keys.h"
#include "screens/door_menu.h"
#include "session/session.h"
#include "sound/tone_queue.h"
#include "support/program_run.h"
#include "support/screen.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

// Keeps the screen as it was each time a key was taken: what the user saw
// when pressing it.
class RecordingHost : public ScriptedHost {
 public:
  struct Shot {
    PcKey key;
    Console screen;
  };
  std::vector<Shot> shots;
  std::optional<PcKey> ReadKey() override {
    auto k = ScriptedHost::ReadKey();
    // The copy is made before the caller gets the key, so the key has not acted on it yet. A read
    // that finds no key adds no shot, which keeps the index equal to the key's place in the script
    // however often the pager polls.
    if (k) shots.push_back({*k, Screen()});
    return k;
  }
};

// One setting as the door file holds it, on three lines. The key carries its own "=", so a saved
// line is simply key plus value.
struct Setting {
  std::string key, def, desc;
};

// The last line gets its line end too, so text can be appended to the result directly.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

std::string DoorName(int i) { return "Door " + std::to_string(i); }

// A door file of n doors named "Door 1" ..., with sections for some.
std::string MakeDat(int n, const std::map<int, std::vector<Setting>>& sections) {
  // The count comes first, then one name per line, then the sections in door order because the map
  // is sorted. With two settings for door 2 of 3 the file starts DOORS=3, Door 1, Door 2, Door 3,
  // [Door 2], 2.
  std::vector<std::string> lines = {"DOORS=" + std::to_string(n)};
  for (int i = 1; i <= n; ++i) lines.push_back(DoorName(i));
  for (const auto& [door, settings] : sections) {
    lines.push_back("[" + DoorName(door) + "]");
    lines.push_back(std::to_string(settings.size()));
    for (const Setting& s : settings) {
      lines.push_back(s.key);
      lines.push_back(s.def);
      lines.push_back(s.desc);
    }
  }
  lines.push_back("[END]");
  return Join(lines);
}

// A cell's text as drawn: one blank, the name, then blanks up to 17 columns. "Door 1" gives 1 + 6
// + 10. Appending 17 blanks before the cut makes even an empty name long enough, and a name over
// 16 characters loses its end.
std::string Cell17(const std::string& name) { return (" " + name + std::string(17, ' ')).substr(0, 17); }

// Keys without a character carry ASCII 0 and are told apart by scan code alone.
const PcKey kUp{0, kScanUp}, kDown{0, kScanDown}, kLeft{0, kScanLeft}, kRight{0, kScanRight}, kEnter{13, kScanEnter};
constexpr uint8_t kHighlight = MakeAttr(14, 4);

// A run on a recording host without a mouse, the program in C:\TARNVIK\.
struct PagerRun : test::ProgramRunOn<RecordingHost> {
  PagerRun() { host.mouseButtons = 0; }
  // Writes the door file and reads the list, as start-up does.
  void LoadDoors(const std::string& dat) {
    host.WriteFile("TARNVIK/TARNVIK.DAT", dat);
    // A failed ASSERT leaves just this function, so Start would still go on to read the
    // configuration.
    ASSERT_TRUE(ReadDoorList(run.config).ok());
  }
  // The door list and the configuration (the default file on the first
  // read), as start-up and the main menu read them.
  void Start(const std::string& dat) {
    LoadDoors(dat);
    ReadConfig(run.config);
  }
};

// Each test gets one run of its own through the base. Tests that loop over cases build a fresh
// PagerRun per case instead, since page, door texts, clock and shots would otherwise carry over.
class DoorPagerTest : public ::testing::Test, public PagerRun {
 protected:
  void AppendToIni(const std::string& text) {
    // The file has to exist already, so Start comes first. Reading it again is what brings the
    // added sections into run.config.
    host.WriteFile("TARNVIK/TARNVIK.INI", Ini() + text);
    ReadConfig(run.config);
  }
  void Keys(const std::vector<PcKey>& keys) {
    for (const PcKey& k : keys) host.Key(k.ascii, k.scan);
  }
  // The focused cell of a screen, 0 when no cell is highlighted.
  static int Focused(const Console& c) {
    // Looking at a cell's first column is enough, because the highlight covers the leading blank
    // as well as the name. With the focus on Next Page or Done the loop finds nothing, and the
    // prompts below tell those two apart.
    for (int k = 1; k <= 20; ++k)
      if (c.At(DoorCellRow(k), DoorCellCol(k)).attr == kHighlight) return k;
    return 0;
  }
  // Door 2 opened and its first setting taken; what rows 23-24 hold at 29 s,
  // then a key and `escapes` times Escape, which must end the program.
  std::string HeldWhileDoor2Opens(int escapes) {
    std::string held;
    host.onIdle = [&](ScriptedHost& h) {
      // Sampled in the last second before the key at 30. Text found here has waited for a key and
      // not for a timer.
      if (h.Now() > 29 && h.Now() < 30) held = test::MessageRows(h.Screen());
    };
    // Right moves from cell 1 to cell 2, the first Enter chooses it and the second accepts the
    // first setting's value.
    Keys({kRight, kEnter, kEnter});
    host.At(30).Key(' ', kScanSpace);
    for (int k = 0; k < escapes; ++k) host.After(1).Key(27, kScanEsc);
    EXPECT_THROW(DoorMenu(run), ProgramExit);
    return held;
  }
  static bool DonePrompt(const Console& c) { return c.Find("to Exit"); }
  static bool NextPagePrompt(const Console& c) { return c.Find("to Next Page") || c.Find("for Next Page"); }
};

// Pure focus arithmetic, without a screen. Down from the bottom row goes to the top of the next
// column, 17 to 2, and from cell 20 to Next Page. Up from the top row goes to the bottom of the
// previous column, 2 to 17, and from cell 1 to Next Page.
TEST(DoorPagerKeys, FocusTable) {
  struct Case {
    const char* from;
    int focus, scan, doorCount, want;
  } cases[] = {
      {"cell", 1, kScanRight, 45, 2},   {"cell", 20, kScanRight, 45, 21}, {"cell", 1, kScanLeft, 45, 22},
      {"cell", 7, kScanLeft, 45, 6},    {"cell", 1, kScanDown, 45, 5},    {"cell", 17, kScanDown, 45, 2},
      {"cell", 18, kScanDown, 45, 3},   {"cell", 19, kScanDown, 45, 4},   {"cell", 20, kScanDown, 45, 21},
      {"cell", 2, kScanUp, 45, 17},     {"cell", 4, kScanUp, 45, 19},     {"cell", 9, kScanUp, 45, 5},
      {"cell", 1, kScanUp, 45, 21},     {"cell", 6, kScanEnter, 45, 6},   {"next", 21, kScanUp, 45, 20},
      {"next", 21, kScanLeft, 45, 20},  {"next", 21, kScanDown, 45, 22},  {"next", 21, kScanRight, 45, 22},
      {"done", 22, kScanUp, 45, 20},    {"done", 22, kScanDown, 45, 1},   {"done", 22, kScanRight, 45, 1},
      {"done", 22, kScanLeft, 45, 21},  {"done", 22, kScanLeft, 20, 1},
  };
  for (const Case& c : cases) {
    std::string from = c.from;
    // Only the step from Done needs the door count: Left goes to 21 with 45 doors, but to cell 1
    // with 20, where there is no Next Page.
    int got = from == "cell"   ? DoorFocusFromCell(c.focus, c.scan)
              : from == "next" ? DoorFocusFromNextPage(c.focus, c.scan)
                               : DoorFocusFromDone(c.focus, c.scan, c.doorCount);
    EXPECT_EQ(got, c.want) << c.from << " " << c.focus << " scan " << c.scan << " doors " << c.doorCount;
  }
}

TEST_F(DoorPagerTest, KeysMoveTheHighlightThroughCellsAndDone) {
  Start(MakeDat(45, {}));
  Keys({kRight, kDown, kLeft, kUp, kLeft, kRight, kLeft, kEnter});
  DoorMenu(run);
  ASSERT_EQ(host.shots.size(), 8u);
  // One entry per key, with the focus before it acts. Right takes 1 to 2, Down to 6, Left to 5, Up
  // back to 1, Left to Done, Right to 1 and Left to Done again. Done counts as 0 here.
  const int want[] = {1, 2, 6, 5, 1, 0, 1, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Focused(host.shots[i].screen), want[i]) << "key " << i;
  EXPECT_TRUE(DonePrompt(host.shots[5].screen));
  EXPECT_TRUE(DonePrompt(host.shots[7].screen));
  // Done's mark: blinking white blocks in the button's first and last cells.
  const Console& done = host.shots[7].screen;
  EXPECT_EQ(done.At(21, 69).ch, 219);
  EXPECT_EQ(done.At(21, 76).ch, 219);
  // Foreground 31 is white, 15, plus 16 for blinking.
  EXPECT_EQ(done.At(21, 69).attr, MakeAttr(31, 4));
  EXPECT_EQ(done.Text(21, 70, 6), " Done ");
}

TEST_F(DoorPagerTest, PagesCycleWithTheDoorCount) {
  struct Case {
    int doors;
    std::vector<int> pageStarts;  // first door of each page visited, in order
  } cases[] = {{20, {1}}, {21, {1, 21, 1}}, {40, {1, 21, 1}}, {45, {1, 21, 41, 1}}};
  for (const Case& c : cases) {
    PagerRun pager;
    pager.Start(MakeDat(c.doors, {}));
    // From cell 1 Up reaches Next Page (Done with 20 doors or fewer).
    for (size_t p = 1; p < c.pageStarts.size(); ++p) pager.host.Key(0, kScanUp).Key(13, kScanEnter);
    // The last page is left through Done. With more than 20 doors Up stops at Next Page, so Down
    // is needed to step from 21 to 22; with 20 or fewer Up has already arrived there.
    pager.host.Key(0, kScanUp);
    if (c.doors > 20) pager.host.Key(0, kScanDown);
    pager.host.Key(13, kScanEnter);
    DoorMenu(pager.run);

    for (size_t p = 0; p < c.pageStarts.size(); ++p) {
      // Each page turn costs two keys, Up and Enter, so page p is first seen at shot 2 * p. For 45
      // doors these are shots 0, 2, 4 and 6, the last one showing page 1 again.
      const Console& s = pager.host.shots[2 * p].screen;
      for (int k = 1; k <= 20; ++k) {
        int door = c.pageStarts[p] + k - 1;
        // Cells past the last door must be blank, not left over from the page before. On the page
        // starting at 41 with 45 doors, cell 5 shows Door 45 and cell 6 is empty.
        std::string want = door <= c.doors ? Cell17(DoorName(door)) : std::string(17, ' ');
        // The focused cell shows the same name, highlighted.
        ASSERT_EQ(s.Text(DoorCellRow(k), DoorCellCol(k), 17), want)
            << c.doors << " doors, page " << p << ", cell " << k << "\n" << test::Dump(s);
      }
      if (c.doors > 20) {
        EXPECT_EQ(s.Text(21, 4, 13), "  Next Page  ");
      } else {
        EXPECT_EQ(s.Text(21, 4, 13), std::string(13, ' ')) << "no Next Page with " << c.doors;
      }
    }
    if (c.doors <= 20) {
      EXPECT_TRUE(DonePrompt(pager.host.shots[1].screen)) << "Up from cell 1 reaches Done through 21";
    } else {
      EXPECT_TRUE(NextPagePrompt(pager.host.shots[1].screen));
      // Shot 1 was taken after Up, so the button is focused and its first and last columns hold
      // the solid block.
      const Console& s = pager.host.shots[1].screen;
      EXPECT_EQ(s.At(21, 4).ch, 219);
      EXPECT_EQ(s.At(21, 16).ch, 219);
    }
  }
}

TEST_F(DoorPagerTest, ScreenArt) {
  Start(MakeDat(3, {}));
  Keys({kLeft, kEnter});
  DoorMenu(run);
  // The first shot has the focus on cell 1, so Done and the name of door 2 appear in their
  // unfocused colours.
  const Console& s = host.shots[0].screen;
  EXPECT_EQ(s.Text(2, 31, 20), "Tarnvik Door Manager");
  EXPECT_EQ(s.At(2, 31).attr, MakeAttr(15, 1));
  // The background colour is in the upper four bits of an attribute.
  EXPECT_EQ(s.At(2, 4).attr >> 4, 1) << "blue band";
  // Grid lines at columns 4, 22, 40, 58, 76 and between the cell rows.
  for (int col : {4, 22, 40, 58, 76}) EXPECT_EQ(s.At(4, col).ch, 179) << col;
  // These are code page 437 line characters: 218 is the top left corner, 217 the bottom right one
  // and 197 a crossing.
  EXPECT_EQ(s.At(3, 4).ch, 218);
  EXPECT_EQ(s.At(13, 76).ch, 217);
  EXPECT_EQ(s.At(5, 40).ch, 197);
  EXPECT_EQ(s.At(4, 4).attr, MakeAttr(3, 0));
  // The frame: half-blocks on rows 1, 14, 20 and 22, the sides on the rows between.
  for (int row : {1, 14, 20}) EXPECT_EQ(s.At(row, 3).ch, 220) << row;
  EXPECT_EQ(s.At(22, 40).ch, 223);
  EXPECT_EQ(s.At(10, 3).ch, 221);
  EXPECT_EQ(s.At(10, 77).ch, 222);
  EXPECT_EQ(s.At(10, 2).attr >> 4, 7);
  EXPECT_EQ(s.At(10, 78).attr >> 4, 7);
  EXPECT_EQ(s.Text(21, 69, 8), "  Done  ");
  EXPECT_EQ(s.At(21, 69).attr, MakeAttr(15, 4));
  EXPECT_EQ(s.At(4, 24).attr, MakeAttr(14, 0)) << "door names in yellow";
  EXPECT_EQ(s.Text(23, 1, 80), std::string(80, ' '));
  EXPECT_TRUE(s.Find("Use [ARROW KEYS] to Move, [ENTER] to Select"));
}

// Shot numbers come from counting keys: Right 0, Enter 1, Ctrl+Y 2, thirteen letters 3 to 15,
// Enter 16, End 17, two characters 18 and 19, Enter 20, Left 21. A changed script or a longer
// typed word shifts the later indexes.
TEST_F(DoorPagerTest, ChosenDoorGoesThroughItsSettingsAndSaves) {
  Start(MakeDat(3, {{2,
                     {{"Title=", "guest", "Board name {shown_@second line }(10 Characters Max.)"},
                      {"folder=", "C:\\Keep", "Path of the keep files"}}}}));
  // Cell 2, Enter; first setting: blank it and type more than its limit;
  // second: append to the default; then Done.
  Keys({kRight, kEnter, {25, 21}});
  host.Type("harbourlights");
  Keys({kEnter, {0, kScanEnd}});
  host.Type("\\X");
  Keys({kEnter, kLeft, kLeft, kEnter});
  DoorMenu(run);

  const Console& first = host.shots[2].screen;  // at Ctrl+Y
  EXPECT_EQ(first.Text(15, 5, 16), "Board name shown") << test::Dump(first);
  EXPECT_EQ(first.At(15, 5).attr, MakeAttr(11, 0));
  // Column 16 is the "s" of "shown", the first character after the opening brace. Braces switch
  // the colour and are not drawn, and the at sign starts the next row.
  EXPECT_EQ(first.At(15, 16).attr, MakeAttr(14, 0));
  EXPECT_EQ(first.Text(16, 5, 32), "second line (10 Characters Max.)");
  EXPECT_EQ(first.Text(21, 4, 9), "> GUEST  ") << "upper-cased for a key starting with a capital";
  EXPECT_EQ(first.At(21, 4).attr, MakeAttr(10, 0));
  EXPECT_EQ(first.At(21, 6).attr, MakeAttr(15, 0));
  // The value is edited on the same row as the buttons, so they have to disappear while a setting
  // is open.
  EXPECT_EQ(first.Text(21, 69, 8), std::string(8, ' ')) << "the button row is blanked";
  EXPECT_EQ(Focused(first), 2);

  const Console& second = host.shots[17].screen;  // at End
  EXPECT_EQ(second.Text(15, 5, 22), "Path of the keep files");
  EXPECT_EQ(second.Text(16, 5, 20), std::string(20, ' ')) << "messages cleared";
  EXPECT_EQ(second.Text(21, 4, 10), "> C:\\Keep ");

  // After the last setting: the button row is back and the cell still focused.
  const Console& after = host.shots[21].screen;
  EXPECT_EQ(after.Text(21, 69, 8), "  Done  ");
  EXPECT_FALSE(after.Find(">"));

  // The limit of 10 in the description cuts "harbourlights" to "harbourlig". The typed letters
  // stay lower case although the key starts with a capital: the offered value is upper-cased, not
  // what the user enters.
  const std::string text = "[Door 2]\r\nTitle=harbourlig\r\nfolder=C:\\Keep\\X\r\n";
  EXPECT_EQ(run.config.cfg.doorTexts[2], text);
  std::string ini = Ini();
  // Guards the subtraction below, which would wrap round on a file shorter than the section and
  // its closing blank line.
  ASSERT_GE(ini.size(), text.size() + 2);
  EXPECT_EQ(ini.substr(ini.size() - text.size() - 2), text + "\r\n") << ini;
  // Three characters past the limit of 10: three beeps.
  int beeps = 0;
  // A beep is 900 Hz for one clock tick. Other sounds of the run, such as the one for saving, are
  // filtered out by this test.
  for (const RecordedTone& t : host.tones) beeps += t.hz == 900 && t.seconds == 1 / kTicksPerSecond;
  EXPECT_EQ(beeps, 3);
}

TEST_F(DoorPagerTest, ALongSettingLeavesTheFrameAsItWas) {
  // The differing last character shows a cut at either end. Drawn from column 6, 73 characters
  // reach column 78, over the Done button and the frame's right side.
  const std::string value = std::string(72, 'x') + "y";  // the whole 73 characters
  Start(MakeDat(3, {{1, {{"notes=", value, "Notes (73 Characters Max.)"}}}}));
  Keys({kEnter, kEnter, kLeft, kEnter});  // door 1, take the value, Done
  DoorMenu(run);
  ASSERT_GE(host.shots.size(), 3u);
  const Console& before = host.shots[0].screen;  // choosing the door
  const Console& editing = host.shots[1].screen;
  const Console& after = host.shots[2].screen;
  EXPECT_EQ(editing.Text(21, 6, 73), value) << "the editor shows the whole value";
  // Both shots have the focus on cell 1, so the button and the frame must match exactly once the
  // long value is gone.
  EXPECT_EQ(test::Region(after, 20, 22, 69, 80), test::Region(before, 20, 22, 69, 80));
  EXPECT_EQ(run.config.cfg.doorTexts[1], "[Door 1]\r\nnotes=" + value + "\r\n");
}

TEST_F(DoorPagerTest, ValueCaseRuleAndOwnSection) {
  Start(MakeDat(3, {{1, {{"REGISTRATION=", "", "Code"}}},
                    {2,
                     {{"REGISTRATION=", "", "Code"},
                      {"Name=", "x", "Upper"},
                      {"path=", "x", "Kept"},
                      {"Level=", "7", "New setting"}}}}));
  // Door 1's section stands first and has the same key, so a search that ignored section headings
  // would return one-111. The lower-case keys under door 2 must still match the door file's
  // spelling, which is the one saved.
  AppendToIni(Join({"[Door 1]", "REGISTRATION=one-111", "", "[Door 2]", "registration=two-222", "name=lower value",
                    "path=MiXed", ""}));
  Keys({kRight, kEnter, kEnter, kEnter, kEnter, kEnter, kLeft, kLeft, kEnter});
  DoorMenu(run);
  EXPECT_EQ(host.shots[2].screen.Text(21, 4, 10), "> TWO-222 ") << "door 2's own value, not door 1's";
  EXPECT_EQ(host.shots[3].screen.Text(21, 4, 14), "> LOWER VALUE ");
  EXPECT_EQ(host.shots[4].screen.Text(21, 4, 8), "> MiXed ");
  EXPECT_EQ(host.shots[5].screen.Text(21, 4, 4), "> 7 ") << "a key the section lacks offers the default";
  EXPECT_EQ(run.config.cfg.doorTexts[2], "[Door 2]\r\nREGISTRATION=TWO-222\r\nName=LOWER VALUE\r\npath=MiXed\r\nLevel=7\r\n");
  // Door 1 was not opened, so its value keeps its lower case through the save.
  EXPECT_NE(Ini().find("[Door 1]\r\nREGISTRATION=one-111\r\n"), std::string::npos);
}

// The file's heading tells whether a save took place: the default file starts with [BBS], a saved
// one with [BBS SETUP]. Escape does not save, so the new heading must come from choosing the cell.
TEST_F(DoorPagerTest, DoorWithoutSectionAndEmptyCellShowNothingAndStillSave) {
  const PcKey kEsc{27, kScanEsc};
  struct Case {
    const char* name;
    std::vector<PcKey> keys;  // reach the cell and choose it
  } cases[] = {
      {"door without a section", {kRight, kEnter}},
      {"cell without a door", {kUp, kEnter, kUp, kEnter, kRight, kDown, kEnter}},  // page 3, cell 6
  };
  for (const Case& c : cases) {
    PagerRun pager;
    // Door 1 has a section and is not chosen, so a setting shown by mistake would be visible. On
    // the third page cell 6 stands for door 46, one past the list.
    pager.Start(MakeDat(45, {{1, {{"TURNS=", "1", "a"}}}}));
    ASSERT_EQ(pager.host.ReadFile("TARNVIK/TARNVIK.INI").substr(0, 7), "[BBS]\r\n");
    for (const PcKey& k : c.keys) pager.host.Key(k.ascii, k.scan);
    pager.host.Key(kEsc.ascii, kEsc.scan);  // quits at once without saving
    EXPECT_TRUE(pager.Play([&] { DoorMenu(pager.run); })) << c.name << ": Escape must end the program";
    EXPECT_EQ(pager.host.ReadFile("TARNVIK/TARNVIK.INI").substr(0, 13), "[BBS SETUP]\r\n")
        << c.name << ": saved on choosing";
    for (const auto& shot : pager.host.shots) EXPECT_FALSE(shot.screen.Find("> ")) << c.name << ": no setting shown";
    for (int i = 1; i <= 45; ++i) EXPECT_TRUE(pager.run.config.cfg.doorTexts[i].empty()) << c.name;
    // The base is the number of doors before the page, so two page turns leave 40. The longer key
    // list is the case that turns pages.
    EXPECT_EQ(pager.run.DoorPageBase, c.keys.size() > 2 ? 40 : 0);
  }
}

TEST_F(DoorPagerTest, EscapeInTheGridQuitsWithoutSaving) {
  Start(MakeDat(3, {}));
  // Taken after Start, which has created the default file, so a save would show up as a
  // difference.
  std::string before = Ini();
  host.Key(27, kScanEsc);
  EXPECT_THROW(DoorMenu(run), ProgramExit);
  EXPECT_EQ(Ini(), before);
  EXPECT_TRUE(host.Screen().Find("ESC Key Pressed"));
}

TEST_F(DoorPagerTest, DoneSavesWithItsSound) {
  for (int soundOff : {0, 1}) {
    PagerRun pager;
    pager.run.sound.SoundOff = soundOff;
    pager.Start(MakeDat(3, {}));
    // Left from cell 1 goes straight to Done.
    pager.host.Key(0, kScanLeft).Key(13, kScanEnter);
    DoorMenu(pager.run);
    EXPECT_EQ(pager.host.ReadFile("TARNVIK/TARNVIK.INI").substr(0, 11), "[BBS SETUP]");
    EXPECT_EQ(pager.host.tones.empty(), soundOff == 1) << "sound effect 9 unless SOUND OFF";
  }
}

TEST_F(DoorPagerTest, MonochromeLooks) {
  run.pc.ColorMode = 0;
  Start(MakeDat(3, {{1, {{"TURNS=", "1", "desc {yellow"}}}}));
  Keys({kEnter, kEnter, kLeft, kEnter});
  DoorMenu(run);
  const Console& s = host.shots[0].screen;
  // Column 5 is the blank in front of the name, so column 6 is its first letter.
  EXPECT_EQ(s.At(4, 6).attr, MakeAttr(0, 7)) << "focused name black on light grey";
  EXPECT_EQ(s.At(4, 24).attr, MakeAttr(15, 0));
  const Console& edit = host.shots[1].screen;
  EXPECT_EQ(edit.Text(15, 5, 11), "desc yellow");
  // The brace that would give yellow in colour gives bright white here, and is still not drawn.
  EXPECT_EQ(edit.At(15, 10).attr, MakeAttr(15, 0));
  EXPECT_EQ(edit.At(21, 4).attr, MakeAttr(15, 0));
}

class DoorPagerMouse : public DoorPagerTest {
 protected:
  DoorPagerMouse() {
    // The base constructor has set the button count to 0 by now, so this assignment is the one
    // that lasts.
    host.mouseButtons = 3;
    run.pc.MousePresent = 1;
  }
};

TEST_F(DoorPagerMouse, HoverMovesTheFocusAndAHeldButtonChooses) {
  Start(MakeDat(8, {{6, {{"TURNS=", "1", "Sixth door's setting"}}}}));
  host.When("Door 8").Mouse(6, 30);  // rests on cell 6: no click needed
  // The button goes down without another move, so the cell chosen is the one the hover focused.
  host.After(0.3).Button(1).After(0.05).Button(0);
  host.When("Sixth door").Key(13, kScanEnter);
  host.After(0.3).Click(21, 72);  // Done
  DoorMenu(run);
  EXPECT_EQ(run.config.cfg.doorTexts[6], "[Door 6]\r\nTURNS=1\r\n");
  // One press must open one door. A second choice, or one made on the way to the cell, would fill
  // another door's text.
  for (int i = 1; i <= 8; ++i)
    if (i != 6) {
      EXPECT_TRUE(run.config.cfg.doorTexts[i].empty()) << i;
    }
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_GE(host.mouse.HideCount(), 1) << "pointer hidden when the pager returns";
}

// The first door of each page has a setting, so the text that gets filled tells how many pages one
// press turned: none fills door 1, one fills door 21, two fill door 41.
TEST_F(DoorPagerMouse, AHeldPressOnNextPagePagesOnce) {
  Start(MakeDat(45, {{1, {{"TURNS=", "1", "door one"}}},
                     {21, {{"TURNS=", "1", "door twenty-one"}}},
                     {41, {{"TURNS=", "1", "door forty-one"}}}}));
  // Pressed and held a while, as a hand does; then the pointer rests on
  // cell 1 and Enter chooses the door it shows.
  host.When("Door 1 ").Mouse(21, 8).Button(1).After(0.3).Button(0);
  // Row 4, column 10 lies in cell 1, which shows door 21 after one page turn.
  host.After(0.2).Mouse(4, 10);
  host.After(0.2).Key(13, kScanEnter);
  host.When("door ").Key(13, kScanEnter);
  host.After(0.3).Click(21, 72);
  DoorMenu(run);
  EXPECT_EQ(run.DoorPageBase, 20);
  EXPECT_FALSE(run.config.cfg.doorTexts[21].empty());
  EXPECT_TRUE(run.config.cfg.doorTexts[1].empty());
  EXPECT_TRUE(run.config.cfg.doorTexts[41].empty());
  EXPECT_TRUE(host.ScriptDone());
}

// Grid lines belong to no cell: column 22 and row 5 give nothing, while column 21 is still cell 1
// and column 23 is cell 2. Next Page can be hit with more than 20 doors only.
TEST_F(DoorPagerMouse, HoverTestAreas) {
  Start(MakeDat(45, {}));
  struct Case {
    int row, col, doorCount, want;  // 0: no element
  } cases[] = {
      {4, 5, 45, 1},    {4, 21, 45, 1},   {4, 22, 45, 0},  {4, 23, 45, 2},  {12, 75, 45, 20}, {12, 76, 45, 0},
      {5, 10, 45, 0},   {8, 45, 45, 11},  {21, 4, 45, 21}, {21, 16, 45, 21}, {21, 4, 20, 0},  {21, 17, 45, 0},
      {21, 69, 45, 22}, {21, 76, 20, 22}, {21, 77, 45, 0},
  };
  for (const Case& c : cases) {
    run.config.cfg.doorCount = c.doorCount;
    // No element has number 99, so a miss that changed the focus would be noticed.
    int focus = 99;
    // Rows and columns count from 1 and are 8 pixels wide. Column 4 becomes pixel 27, inside its
    // range of 24 to 31.
    host.MouseMoveTo(c.col * 8 - 5, c.row * 8 - 5);
    bool moved = DoorHoverTest(run.pc, focus, run.config.cfg.doorCount);
    EXPECT_EQ(moved, c.want != 0) << c.row << "," << c.col;
    EXPECT_EQ(focus, c.want ? c.want : 99) << c.row << "," << c.col;
    // Resting on the focused element is no move.
    if (c.want) {
      EXPECT_FALSE(DoorHoverTest(run.pc, focus, run.config.cfg.doorCount));
    }
  }
  run.pc.MousePresent = false;
  int focus = 5;
  host.MouseMoveTo(4 * 8 - 5, 4 * 8 - 5);
  EXPECT_FALSE(DoorHoverTest(run.pc, focus, run.config.cfg.doorCount)) << "no mouse, no hover";
}

class PickedDoor : public DoorPagerTest {
 protected:
  int RunPicked(int door) {
    run.PickedDoor = door;
    // The base is 20 for every door above 20, even when the door is on a later page. RunPickedDoor
    // has to find the right page from the door number.
    if (door > 20) run.DoorPageBase = 20;  // as start-up sets it
    std::optional<int> status = Play([&] { RunPickedDoor(run); });
    EXPECT_TRUE(status) << "the picked-door path must end the program";
    // A run that did not end yields -1, which matches none of the expected statuses.
    return status.value_or(-1);
  }
};

TEST_F(PickedDoor, EditsTheDoorAtOnceAndEnds) {
  // Just the door list is loaded here. The configuration has to be read and saved by the
  // picked-door path itself.
  LoadDoors(MakeDat(5, {{3, {{"Name=", "x", "Third door"}}}}));
  host.mouseButtons = 3;  // a mouse on the system is not used on this path
  host.When("Third door").Key(25, 21).Type("abc").Key(13, kScanEnter);
  EXPECT_EQ(RunPicked(3), 0);
  EXPECT_EQ(run.pc.MousePresent, 0);
  EXPECT_EQ(run.PickedDoor, 0);
  const Console& grid = host.shots[0].screen;
  EXPECT_EQ(Focused(grid), 3) << test::Dump(grid);
  int row = 0, col = 0;
  ASSERT_TRUE(host.Screen().Find("The Installation of this Door is Complete!", &row, &col)) << test::Dump(host.Screen());
  EXPECT_EQ(row, 13);
  EXPECT_EQ(col, 19);
  EXPECT_EQ(host.Screen().At(13, 19).attr, MakeAttr(10, 0));
  EXPECT_FALSE(host.tones.empty()) << "sound effect 5";
  EXPECT_GE(host.Now(), 3.0) << "three seconds shown";
  // The typed section must end with a blank line in the saved file.
  std::string ini = Ini();
  EXPECT_NE(ini.find("[Door 3]\r\nName=abc\r\n\r\n"), std::string::npos) << ini;
}

TEST_F(PickedDoor, AboveTwentyShowsItsPage) {
  struct Case {
    int door, cell;
    const char* firstOnPage;
  } cases[] = {{25, 5, "Door 21"}, {45, 5, "Door 41"}, {20, 20, "Door 1"}};
  // The cell is the door's place within its group of 20. Door 45 is in the group starting at 41
  // and so in cell 5, while door 20 is still on the first page.
  for (const Case& c : cases) {
    PagerRun pager;
    pager.LoadDoors(MakeDat(50, {{c.door, {{"TURNS=", "1", "the picked one"}}}}));
    pager.host.When("the picked one").Key(13, kScanEnter);
    pager.run.PickedDoor = c.door;
    pager.run.DoorPageBase = c.door > 20 ? 20 : 0;
    EXPECT_THROW(RunPickedDoor(pager.run), ProgramExit);
    const Console& s = pager.host.shots[0].screen;
    EXPECT_EQ(Focused(s), c.cell) << c.door << "\n" << test::Dump(s);
    EXPECT_EQ(s.Text(DoorCellRow(c.cell), DoorCellCol(c.cell), 17), Cell17(DoorName(c.door)));
    EXPECT_EQ(s.Text(4, 5, 17), c.door == 20 ? Cell17("Door 1") : Cell17(c.firstOnPage));
    EXPECT_EQ(pager.run.config.cfg.doorTexts[c.door], "[Door " + std::to_string(c.door) + "]\r\nTURNS=1\r\n");
  }
}

TEST_F(PickedDoor, NoSuchDoorChangesNothing) {
  // One past the end, far past it, and a negative number.
  for (int door : {6, 99, -2}) {
    PagerRun pager;
    pager.LoadDoors(MakeDat(5, {}));
    pager.run.PickedDoor = door;
    EXPECT_EQ(pager.Play([&] { RunPickedDoor(pager.run); }), 1) << door;
    EXPECT_TRUE(pager.host.Screen().Find("There is no door number " + std::to_string(door)))
        << test::Dump(pager.host.Screen());
    EXPECT_TRUE(pager.host.Screen().Find("TARNVIK.DAT lists 5 doors"));
    // Reading the configuration creates the file when there is none, so its absence shows that the
    // door number was checked first.
    EXPECT_FALSE(pager.host.FileExists("TARNVIK/TARNVIK.INI")) << "no configuration written";
  }
  // An existing file is left exactly as it was.
  Start(MakeDat(5, {}));
  std::string before = Ini();
  EXPECT_EQ(RunPicked(7), 1);
  EXPECT_EQ(Ini(), before);
  EXPECT_FALSE(host.FileExists("TARNVIK/TARNVIK.BAK"));
}

// A failed Done keeps the pager and the doors' edits: the reason stays
// until a key, and Done again saves.
TEST_F(DoorPagerTest, AFailedSaveStaysOnThePagerUntilAKeyAndDoneAgainSaves) {
  Start(MakeDat(3, {}));
  // Put in memory directly, as an edit waiting to be saved.
  run.config.cfg.doorTexts[1] = "[Door 1]\r\nkept=1\r\n";
  int writes = 0;
  // The counter moves on write steps alone. The first write reports a full disk and the later ones
  // succeed, so the second Done can save.
  host.Files().faultHook = [&](const FileStep& f) { return f.step == "write" && writes++ == 0 ? kDosDiskFull : 0; };
  std::string held;
  host.onIdle = [&](ScriptedHost& h) {
    if (h.Now() > 29 && h.Now() < 30) held = test::MessageRows(h.Screen());
  };
  Keys({kLeft, kEnter});  // Done, its save
  host.At(30).Key(' ', kScanSpace);
  // Space has dismissed the message without moving the focus, so Enter presses Done again.
  host.At(31).Key(13, kScanEnter);  // Done again
  DoorMenu(run);
  // Both timed keys were used, so the pager was still running after the failed save.
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_NE(held.find("TARNVIK.INI not saved: the disk is full"), std::string::npos) << held;
  EXPECT_NE(Ini().find("[Door 1]\r\nkept=1\r\n"), std::string::npos);
}

// A read fault in TARNVIK.DAT while a door's settings are gone through
// would cut its section short: the door's text stays as it was, and the
// sysop is told until a key.
TEST_F(DoorPagerTest, ReadFaultInTheDoorFileKeepsTheDoorsSettings) {
  Start(MakeDat(3, {{2, {{"one=", "1", "First"}, {"two=", "2", "Second"}}}}));
  run.config.cfg.doorTexts[2] = "[Door 2]\r\none=saved\r\ntwo=saved\r\n";
  // The hook is installed after Start, so start-up's reads are not counted. The 9 lines are the
  // file from its top again: the count, three names, the heading, the number of settings and the
  // first setting's three lines. Read 14 is therefore "two=".
  int reads = 0;
  host.Files().faultHook = [&](const FileStep& f) {
    // The list read again (4 lines), up to the first setting (9 more), then
    // the second setting's first line.
    return f.step == "read" && f.path.ends_with("TARNVIK.DAT") && ++reads == 14 ? kDosReadFault : 0;
  };
  const std::string held = HeldWhileDoor2Opens(1);
  EXPECT_EQ(run.config.cfg.doorTexts[2], "[Door 2]\r\none=saved\r\ntwo=saved\r\n");
  EXPECT_NE(held.find("C:\\TARNVIK\\TARNVIK.DAT cannot be read (read fault). The door's settings are unchanged."),
            std::string::npos)
      << held;
  // The saved values were set in memory, not in the file, so finding them there shows that the
  // save still took place with the old text.
  EXPECT_NE(Ini().find("[Door 2]\r\none=saved\r\ntwo=saved\r\n"), std::string::npos);
}

// A door without a saved section takes its values from TARNVIK.INI; a file
// there that cannot be opened is said, not read as one without the keys.
TEST_F(DoorPagerTest, AnUnopenableConfigFileIsSaidWhenADoorLooksItsValuesUp) {
  Start(MakeDat(3, {{2, {{"one=", "1", "First"}}}}));
  run.config.cfg.doorTexts[2].clear();
  std::filesystem::remove(host.Dir() / "TARNVIK" / "TARNVIK.INI");
  // A directory under the file's name exists but cannot be opened as a file, unlike a missing
  // file, which would count as a first start.
  std::filesystem::create_directory(host.Dir() / "TARNVIK" / "TARNVIK.INI");
  const std::string held = HeldWhileDoor2Opens(2);
  EXPECT_NE(held.find("TARNVIK.INI cannot be read"), std::string::npos) << held;
}

}  // namespace
}  // namespace tarn
