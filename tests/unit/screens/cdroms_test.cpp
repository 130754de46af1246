// The CD-ROM record editor on the scripted host: the move table, stepping
// between records, delete, the type toggle, the label field and what Done
// saves.
#include "screens/cdroms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "console/cp437.h"
#include "host/keys.h"
#include "session/session.h"
#include "support/probe_host.h"
#include "support/program_run.h"
#include "support/screen.h"
#include "support/scripted_host.h"
#include "support/table_case.h"

namespace tarn {
namespace {

// Plays scripted keys and mouse moves through EditCdroms and checks the focus, the records, the
// saved INI text and the screen. A test fills records in the configuration, queues its input, sets
// a probe if it must see passing states, and then calls RunScreen, which plays it all; anything
// queued or hooked up later would miss the run. The field numbers follow the order in which Down
// visits the fields, starting at 1, and the tests do arithmetic on them.
enum { kDrive = 1, kNumber, kTitle, kPath, kLabel, kAccess, kDownload, kType, kDelete, kDone };

struct Key {
  int ascii, scan;
};
// Arrows have ASCII 0 and are known by scan code alone. The two minus keys share '-' and differ
// only in the scan code, which the type toggle test depends on.
const Key kEnter{13, kScanEnter}, kDown{0, kScanDown}, kUp{0, kScanUp}, kLeft{0, kScanLeft},
    kRight{0, kScanRight}, kEsc{27, kScanEsc}, kPadPlus{'+', kScanPadPlus},
    kPadMinus{'-', kScanPadMinus}, kEquals{'=', kScanEquals}, kMinus{'-', kScanMinus},
    kD{'d', kScanD};

// One host, one program session and the state of the screen under test. The constructor reads the
// configuration, so a test changes records after construction; changes made there go straight into
// what the screen edits.
struct CdromRun : test::ProgramRunOn<test::ProbeHost> {
  CdromScreenState screen;  // where the screen was left
  explicit CdromRun(int mouse = 0, int colour = 1) {
    host.mouseButtons = mouse ? 3 : 0;
    host.timeLimit = 120;
    Start(run, mouse, colour);
  }
  // The next start of the program over the same files; the screen then runs on it.
  Session& Reset(int mouse = 0, int colour = 1) {
    Session& next = NextRun();
    Start(next, mouse, colour);
    return next;
  }
  // Fills record n with values made from its number, so that a moved record can be recognised.
  // Complete(3, "E") gives VOL3, Disc 3, drive E, levels 13 and 23, path C:\CD\3 and type A. An
  // empty drive makes a record that has a title but no drive.
  void Complete(int n, const std::string& drive) {
    std::string k = std::to_string(n);
    run.config.cfg.cdroms[n] = CdromEntry{"VOL" + k, "Disc " + k, drive, "1" + k, "2" + k, "C:\\CD\\" + k, "A"};
  }
  // A negative gap queues the keys with no wait between them; zero or more puts that wait before
  // each key, the first included.
  void Press(const std::vector<Key>& keys, double gap = -1) {
    for (const Key& k : keys) {
      if (gap >= 0) host.After(gap);
      host.Key(k.ascii, k.scan);
    }
  }
  // Play gives a value when Escape ends the program and none when the screen returns through Done,
  // so true means quit and false means Done.
  bool RunScreen() { return Play([&] { EditCdroms(runs.back(), screen); }).has_value(); }
  const Console& Screen() { return run.pc.con; }

 private:
  void Start(Session& r, int mouse, int colour) {
    r.pc.MousePresent = mouse;
    r.pc.ColorMode = colour;
    host.WriteFile("TARNVIK/TARNVIK.DAT", "");
    // Reads what lies on the host's disk, so a later start sees the records an earlier run saved.
    ReadConfig(r.config);
  }
};

// From the opening on an empty record: give it a drive, then step down.
std::vector<Key> Reach(int field) {
  // The letter comes first because Down does nothing while the drive is empty. One Down per field
  // follows: Reach(kDrive) is the letter alone, Reach(kLabel) the letter and 5 - 1 = 4 Downs.
  std::vector<Key> keys{{'e', ScanCodeFor('e')}};
  for (int i = kDrive; i < field; ++i) keys.push_back(kDown);
  return keys;
}

// The screen as its first poll shows it; Escape then ends the program.
// Nothing when the screen never polled or did not end by the quick exit.
std::optional<Console> FirstShown(CdromRun& s) {
  std::optional<Console> first;
  s.host.probe = [&] {
    // Takes a copy, since the console goes on changing after this poll.
    if (!first) first = s.Screen();
  };
  s.Press({kEsc}, 0.1);
  bool quit = s.RunScreen();
  s.host.probe = nullptr;  // it refers to this function's local
  if (!quit) return std::nullopt;
  return first;
}

TEST(CdromScreen, MoveTable) {
  struct Move {
    int from;
    Key key;
    int to;
  };
  // Up from the drive and Down from Done wrap round. Enter on Done has no row because it saves and
  // leaves the screen instead of moving the focus.
  std::vector<Move> table = {
      {kDrive, kEnter, kNumber},  {kDrive, kDown, kNumber},  {kDrive, kUp, kDone},
      {kDrive, kLeft, kDrive},    {kDrive, kRight, kNumber}, {kNumber, kEnter, kTitle},
      {kNumber, kDown, kTitle},   {kNumber, kUp, kDrive},    {kNumber, kLeft, kDrive},
      {kNumber, kRight, kNumber}, {kType, kEnter, kDelete},  {kType, kDown, kDelete},
      {kType, kUp, kDownload},    {kType, kLeft, kDrive},    {kType, kRight, kType},
      {kDelete, kEnter, kDone},   {kDelete, kDown, kDone},   {kDelete, kUp, kType},
      {kDelete, kLeft, kDelete},  {kDelete, kRight, kDelete}, {kDone, kDown, kDrive},
      {kDone, kUp, kDelete},      {kDone, kLeft, kDone},     {kDone, kRight, kDone},
  };
  // These five fields behave alike, and f + 1 and f - 1 name their neighbours because the enum is
  // in Down order: from kTitle, 3, Enter goes to kPath, 4, and Up to kNumber, 2.
  for (int f : {kTitle, kPath, kLabel, kAccess, kDownload}) {
    table.push_back({f, kEnter, f + 1});
    table.push_back({f, kDown, f + 1});
    table.push_back({f, kUp, f - 1});
    table.push_back({f, kLeft, f});
    table.push_back({f, kRight, f});
  }
  for (const Move& m : table) {
    SCOPED_TRACE("from " + std::to_string(m.from) + " scan " + std::to_string(m.key.scan));
    // The run without the key proves that Reach really stops on the starting field; otherwise a
    // wrong start could pass for a right move.
    for (bool withKey : {false, true}) {
      CdromRun s;
      std::vector<Key> keys = Reach(m.from);
      if (withKey) keys.push_back(m.key);
      keys.push_back(kEsc);
      s.Press(keys);
      ASSERT_TRUE(s.RunScreen());
      EXPECT_EQ(s.screen.FocusField, withKey ? m.to : m.from);
      // Reach typed a small 'e'; the record holds the capital.
      EXPECT_EQ(s.run.config.cfg.cdroms[1].driveLetter, "E");
    }
  }
}

TEST(CdromScreen, DriveFieldCannotBeLeftWithoutADrive) {
  // Keys and a pointer resting on the title do nothing while the drive is
  // empty. Once a letter is typed the pointer on the title takes the focus;
  // a pointer moved away again has left nothing behind, so Down goes on to
  // the Disk Number.
  for (bool pointerStays : {true, false}) {
    SCOPED_TRACE(pointerStays ? "pointer stays on the title" : "pointer moved away");
    CdromRun s(1);
    // Row 8, column 50 lies in the title field, so the pointer would take the focus at once if the
    // empty drive did not hold it.
    s.host.At(1).Mouse(8, 50);
    s.Press({kDown, kEnter, kUp, kRight, kLeft}, 0.05);
    if (!pointerStays) s.host.After(0.3).Mouse(25, 40);
    s.host.After(0.3).Key('x', ScanCodeFor('x'));
    // Only the run with the pointer moved away needs a key to leave the drive field; in the other
    // the resting pointer does it.
    if (!pointerStays) s.host.After(0.1).Key(0, kScanDown);
    s.host.After(0.3).Key(27, kScanEsc);
    std::vector<int> focus;
    s.host.probe = [&] {
      if (focus.empty() || focus.back() != s.screen.FocusField) focus.push_back(s.screen.FocusField);
    };
    ASSERT_TRUE(s.RunScreen());
    // The list holds each change of focus, so exactly two entries mean that none of the five early
    // keys moved it even for one poll.
    EXPECT_EQ(focus, (std::vector<int>{kDrive, pointerStays ? kTitle : kNumber}));
    EXPECT_EQ(s.run.config.cfg.cdroms[1].driveLetter, "X");
  }
}

TEST(CdromScreen, DiskNumberStepsAndWraps) {
  CdromRun s;
  for (int n = 1; n <= 3; ++n) s.Complete(n, "E");
  // Record 50 is the last one, reached by stepping back from record 1. Record 4 stays empty, to
  // show that the stepping also goes on to a record without a title.
  s.Complete(50, "F");
  s.Press({kRight});
  // From record 1 the keys lead to 50, 1, 2, 3, 2, 3 and 4. The equals key steps forward like the
  // keypad plus, and here the main minus works too, unlike in the CD type field.
  s.Press({kPadMinus, kPadPlus, kPadPlus, kEquals, kMinus, kEquals, kEquals, kRight, kEsc}, 0.1);
  std::vector<std::string> shown;  // number and title, each time they change
  s.host.probe = [&] {
    std::string now = s.Screen().Text(6, 69, 4) + "|" + s.Screen().Text(8, 44, 7);
    if (shown.empty() || shown.back() != now) shown.push_back(now);
  };
  ASSERT_TRUE(s.RunScreen());
  std::vector<std::string> expected = {
      " 1  |Disc 1 ", " 50 |Disc 50", " 1  |Disc 1 ", " 2  |Disc 2 ",
      " 3  |Disc 3 ", " 2  |Disc 2 ", " 3  |Disc 3 ", " 4  |       ",
  };
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(s.screen.FocusField, kNumber);  // Right stays
}

TEST(CdromScreen, HeldLeftButtonKeepsSteppingOncePerPause) {
  CdromRun s(1);
  for (int n = 1; n <= 50; ++n) s.Complete(n, "E");
  s.Press({kRight});
  s.host.When("for Next Disk").After(0.5).Mouse(6, 70).Button(1);
  s.host.After(1.0).Button(0);
  s.host.After(0.5).Key(27, kScanEsc);
  std::vector<double> steps;
  // Starts as the opening number, so that only real changes count as steps.
  std::string last = " 1  ";
  bool promptClearedAtFirstStep = false;
  s.host.probe = [&] {
    std::string now = s.Screen().Text(6, 69, 4);
    if (now == last) return;
    last = now;
    // The prompt must go as soon as the stepping starts, so it is looked at on the first change
    // and not at the end.
    if (steps.empty()) promptClearedAtFirstStep = s.Screen().Text(21, 8, 64) == std::string(64, ' ');
    steps.push_back(s.host.Now());
  };
  ASSERT_TRUE(s.RunScreen());
  // The lower bound shows that holding the button repeats the step. For the upper one, eight steps
  // have seven pauses between them, 7 x 0.13 = 0.91 seconds, while a ninth would need 1.04.
  ASSERT_GE(steps.size(), 5u);
  EXPECT_LE(steps.size(), 8u);  // one second held, at most one step per 0.13 s
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i] - steps[i - 1], 0.13);
  EXPECT_TRUE(promptClearedAtFirstStep);
  // The stepping starts at record 1, so seven steps must end on 8, shown as " 8  " in the
  // four-column field.
  std::string number = " " + std::to_string(1 + steps.size());
  EXPECT_EQ(last, number + std::string(4 - number.size(), ' '));
}

TEST(CdromScreen, DeleteRecordThreeOfFive) {
  CdromRun s;
  for (int n = 1; n <= 5; ++n) s.Complete(n, "E");
  // Right goes to the Disk Number and two steps forward open record 3. The seven Downs after it
  // lead from field 2 to field 9, Delete.
  s.Press({kRight, kPadPlus, kPadPlus});
  s.Press({kDown, kDown, kDown, kDown, kDown, kDown, kDown});  // title ... Delete
  s.host.When("CDROM RECORD 3").Key('d', kScanD);
  bool pressedLook = false;
  s.host.probe = [&] {
    // A pressed button moves one column right: the word starts in column 64 instead of 63. The
    // look does not last, so only the probe can catch it.
    if (s.Screen().Text(15, 62, 10) == "  Delete  " && s.Screen().At(16, 62).attr == MakeAttr(1, 1))
      pressedLook = true;
  };
  // Deleting record 3 leaves the editor on record 2 with the focus still on Delete, so one Down
  // reaches Done.
  s.host.When("CDROM RECORD 2").Key(0, kScanDown).Key(13, kScanEnter);
  ASSERT_FALSE(s.RunScreen());
  EXPECT_TRUE(pressedLook);
  const auto& cd = s.run.config.cfg.cdroms;
  EXPECT_EQ(cd[1].name, "Disc 1");
  EXPECT_EQ(cd[2].name, "Disc 2");
  // The later records each move down one place to close the gap, and the last place used becomes
  // empty.
  EXPECT_EQ(cd[3].name, "Disc 4");
  EXPECT_EQ(cd[4].name, "Disc 5");
  EXPECT_EQ(cd[4].volume, "VOL5");
  EXPECT_EQ(cd[5].name, "");
  EXPECT_EQ(cd[5].driveLetter, "OFFLINE");  // saved without a drive
  EXPECT_EQ(s.screen.PromptRowOffset, 0);
  std::string ini = s.Ini();
  // The count is 4: the emptied record 5 is not written, although its drive now reads OFFLINE.
  EXPECT_NE(ini.find("[CDROMS]\r\ncdroms=4\r\nvolume=VOL1\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("cdrom name=Disc 2\r\n"), std::string::npos);
  EXPECT_NE(ini.find("cdrom name=Disc 4\r\n"), std::string::npos);
  EXPECT_EQ(ini.find("cdrom name=Disc 3\r\n"), std::string::npos);
}

TEST(CdromScreen, DeleteRecordOneStaysOnRecordOne) {
  CdromRun s;
  for (int n = 1; n <= 5; ++n) s.Complete(n, "E");
  s.Press({kUp, kUp});  // Done, then Delete
  // The capital letter deletes as well as the small one used in the test above.
  s.host.When("CDROM RECORD 1").Key('D', kScanD);
  // There is no record below 1 to go to, so the old record 2 appears in its place. Waiting for its
  // title makes sure the delete is over before the next key.
  s.host.When("Disc 2").Key(0, kScanDown).Key(13, kScanEnter);
  ASSERT_FALSE(s.RunScreen());
  const auto& cd = s.run.config.cfg.cdroms;
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(cd[n].name, "Disc " + std::to_string(n + 1));
  EXPECT_EQ(cd[5].name, "");
  EXPECT_NE(s.Ini().find("cdroms=4\r\n"), std::string::npos);
}

TEST(CdromScreen, RecordSavedWithoutDriveComesBackOffline) {
  CdromRun s;
  s.Complete(1, "E");
  s.Complete(2, "");
  s.Press({kUp, kEnter});  // Done from the drive field
  ASSERT_FALSE(s.RunScreen());
  // A record with a title counts even without a drive, so both are written.
  EXPECT_NE(s.Ini().find("cdroms=2\r\n"), std::string::npos);
  EXPECT_NE(s.Ini().find("cdrom name=Disc 2\r\ncdrom drive letter=OFFLINE\r\n"), std::string::npos)
      << s.Ini();

  EXPECT_EQ(s.Reset().config.cfg.cdroms[2].driveLetter, "OFFLINE");
  bool shown = false;
  s.host.probe = [&] {
    // OFFLINE stands without the word Drive before it, and the Disk Number label still starts in
    // its own column, 43 + 14 = 57.
    if (s.Screen().Text(6, 43, 25) == " OFFLINE:     Disk Number" && s.Screen().Text(8, 44, 6) == "Disc 2")
      shown = true;
  };
  s.Press({kRight, kPadPlus});
  s.host.After(0.2).Key(27, kScanEsc);
  ASSERT_TRUE(s.RunScreen());
  EXPECT_TRUE(shown);
}

TEST(CdromScreen, ShorterValuesLeaveNothingOfLongerOnesBehind) {
  CdromRun s;
  s.Complete(1, "E");
  s.Complete(2, "");
  s.run.config.cfg.cdroms[2].driveLetter = "OFFLINE";
  s.run.config.cfg.cdroms[2].typeFilePath = std::string(30, 'P');
  s.Press({kRight, kPadPlus});
  // The waits leave each record on the screen long enough for a probe to see it.
  s.Press({kPadMinus, kEsc}, 0.2);
  std::vector<std::string> rows;
  s.host.probe = [&] {
    std::string now = s.Screen().Text(6, 43, 26) + "|" + s.Screen().Text(10, 43, 34);
    if (rows.empty() || rows.back() != now) rows.push_back(now);
  };
  ASSERT_TRUE(s.RunScreen());
  // Record 1, record 2, record 1 again.
  ASSERT_EQ(rows.size(), 3u);
  // The expected text fills the whole 34-column path area: 1 + 7 + 26 here and 1 + 30 + 3 for
  // record 2. A single P left behind would therefore make the last comparison fail.
  EXPECT_EQ(rows[0], " Drive E:     Disk Number | C:\\CD\\1" + std::string(26, ' '));
  EXPECT_EQ(rows[1], " OFFLINE:     Disk Number | " + std::string(30, 'P') + "   ");
  EXPECT_EQ(rows[2], rows[0]);
}

TEST(CdromScreen, ADriveLongerThanItsFieldIsShownWithoutTheWordAndCutAtTheField) {
  struct Case {
    int colour;
    const char* drive;
    const char* shown;  // columns 43-52
  };
  // The field has ten columns. " Drive AB:" fills it exactly, while OFFLINE with the word would
  // need 1 + 6 + 7 + 1 = 15, so the word is dropped. The long text keeps its leading blank and
  // nine characters.
  const Case cases[] = {
      {1, "OFFLINE", " OFFLINE: "},
      {0, "OFFLINE", " OFFLINE: "},
      {1, "AB", " Drive AB:"},
      {1, "A DRIVE TEXT FROM A HAND-EDITED FILE", " A DRIVE T"},
  };
  test::ForEachCase(
      cases, [](const Case& c) { return std::string(c.colour ? "colour, " : "monochrome, ") + c.drive; },
      [](const Case& c) {
        // The same screen with a one-letter drive serves as the model for the columns right of the
        // field.
        CdromRun plain(0, c.colour);
        plain.Complete(1, "E");
        std::optional<Console> art = FirstShown(plain);
        CdromRun s(0, c.colour);
        s.Complete(1, "E");
        s.run.config.cfg.cdroms[1].driveLetter = c.drive;
        std::optional<Console> shown = FirstShown(s);
        ASSERT_TRUE(art && shown);
        EXPECT_EQ(shown->Text(6, 43, 10), c.shown);
        // Beyond column 52 the row is the art's, the Disk Number label whole.
        EXPECT_EQ(test::Region(*shown, 6, 6, 53, 80), test::Region(*art, 6, 6, 53, 80));
        EXPECT_EQ(s.run.config.cfg.cdroms[1].driveLetter, c.drive);  // kept whole
      });
}

TEST(CdromScreen, ControlCharactersFromTheFileShowAsGlyphs) {
  CdromRun s;
  s.Complete(1, "E");
  // Printed as control characters, the form feed would clear the screen and the tab would move the
  // cursor. Each must take one cell like a letter.
  s.run.config.cfg.cdroms[1].name = "A\fB\tC";
  std::optional<Console> shown = FirstShown(s);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Text(8, 44, 6), "A\fB\tC ");
  EXPECT_EQ(shown->Text(4, 32, 19), "CDROM Configuration");  // not cleared
}

TEST(CdromScreen, TypeToggleRestartsAtEntryOne) {
  CdromRun s;
  s.Complete(1, "E");
  s.run.config.cfg.cdroms[1].type = "W";
  s.Press({kUp, kUp, kUp});  // Done, Delete, CD Type
  // Only the keypad keys toggle: '=' and the main minus do nothing here.
  s.Press({kPadPlus, kEquals, kMinus, kPadMinus, kPadMinus, kUp, kEsc}, 0.1);
  std::vector<std::string> seen;  // letter and description, at each change
  std::string toggleHelp;
  s.host.probe = [&] {
    // The prompt rows are shared by all fields, so they are read only while the CD type has the
    // focus.
    if (s.screen.FocusField != kType) return;
    std::string text = s.Screen().Text(21, 8, 64);
    // On a blank row the search finds nothing, the first erase then empties the text, and the
    // second has nothing left to remove.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    std::string now = s.Screen().Text(18, 44, 1) + "|" + text;
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    if (toggleHelp.empty()) toggleHelp = s.Screen().Text(22, 8, 64);
  };
  ASSERT_TRUE(s.RunScreen());
  // The record opens with its own letter W but with the description of entry one. Plus therefore
  // goes to entry two, B, and not to the one after W; minus returns to A, and minus again wraps
  // round to W, now with its own description.
  std::vector<std::string> expected = {
      "W|Filebase Code for: Night Owl (CARRS), Storm-1",
      "B|Filebase Code for: Shareware Grab Bag",
      "A|Filebase Code for: Night Owl (CARRS), Storm-1",
      "W|Filebase Code for: Walnut Creek",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_NE(toggleHelp.find("Use + or - keys to Toggle Disk Types"), std::string::npos) << toggleHelp;
  EXPECT_EQ(s.run.config.cfg.cdroms[1].type, "W");
  EXPECT_EQ(s.screen.FocusField, kDownload);
}

TEST(CdromScreen, EmptyTypeBecomesA) {
  CdromRun s;
  // No toggle key is sent: reaching the field is enough to fill in the letter.
  s.Press(Reach(kType));
  s.Press({kEsc});
  ASSERT_TRUE(s.RunScreen());
  EXPECT_EQ(s.run.config.cfg.cdroms[1].type, "A");
}

// Makes a real ISO image with the volume label ROM1 and maps it as drive E, so that the label is
// read through the same file layer the program uses.
class CdromLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::path tree = s.host.Dir() / "disc";
    s.host.WriteFile("disc/DATA", "");
    std::string iso = (s.host.Dir() / "rom1.iso").string();
    std::string cmd = "genisoimage -quiet -V ROM1 -o '" + iso + "' '" + tree.string() + "'";
    // A fatal failure in SetUp keeps the test body from running, so a machine without genisoimage
    // reports this line and not a wrong label.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    s.host.env["TARNVIK_DRIVE_E"] = iso;
    // The constructor has already used the host's files, so they are set up again to take in the
    // new drive mapping.
    s.host.ResetFiles();
  }
  CdromRun s;
};

TEST_F(CdromLabelTest, EnterReadsTheLabelFromTheRecordsDrive) {
  s.Complete(1, "E");
  // An old value that differs from the disc's label, so that the result can only come from the
  // disc.
  s.run.config.cfg.cdroms[1].volume = "OLD";
  s.Press({kRight, kDown, kDown, kDown});  // Label
  s.host.When("To Read Label").Key(13, kScanEnter);
  s.host.After(0.2).Key(27, kScanEsc);
  bool shown = false;
  s.host.probe = [&] {
    if (s.Screen().Text(12, 43, 13) == " ROM1        " && s.Screen().At(12, 44).attr == MakeAttr(1, 7))
      shown = true;
  };
  ASSERT_TRUE(s.RunScreen());
  EXPECT_EQ(s.run.config.cfg.cdroms[1].volume, "ROM1");
  EXPECT_EQ(s.screen.FocusField, kAccess);
  EXPECT_TRUE(shown);
}

TEST_F(CdromLabelTest, RecordWithoutDriveLeavesTheLabelAlone) {
  s.Complete(1, "E");
  s.Complete(2, "");
  s.run.config.cfg.cdroms[2].volume = "OLD";
  s.Press({kRight, kPadPlus, kDown, kDown, kDown});  // record 2's Label
  // Enter moves on to the access level even though nothing was read. Up and Down then pass through
  // the label once more, which must not change it either.
  s.host.When("To Read Label").Key(13, kScanEnter).Key(0, kScanUp).Key(0, kScanDown).Key(27, kScanEsc);
  ASSERT_TRUE(s.RunScreen());
  EXPECT_EQ(s.run.config.cfg.cdroms[2].volume, "OLD");
  EXPECT_EQ(s.screen.FocusField, kAccess);
}

TEST(CdromScreen, HoverRegions) {
  struct Case {
    int row, col, field;
  } cases[] = {
      {6, 43, kDrive},    {6, 52, kDrive},     {6, 56, kNumber},  {6, 72, kNumber},
      {8, 43, kTitle},    {8, 72, kTitle},     {10, 50, kPath},   {12, 55, kLabel},
      {14, 47, kAccess},  {16, 43, kDownload}, {18, 45, kType},   {15, 62, kDelete},
      {15, 69, kDelete},  {17, 63, kDone},     {17, 68, kDone},
  };
  test::ForEachCase(
      cases, [](const Case& c) { return std::to_string(c.row) + "," + std::to_string(c.col); },
      [](const Case& c) {
        CdromRun s(1);
        // Zero is no field, so every hit in the table has to change the focus.
        s.screen.FocusField = 0;
        s.host.Mouse(c.row, c.col);
        EXPECT_TRUE(CdromHoverTest(s.run.pc, s.screen.FocusField));
        EXPECT_EQ(s.screen.FocusField, c.field);
        // The result reports a change of focus, not merely a hit, so a pointer that rests on a
        // field gives true once.
        EXPECT_FALSE(CdromHoverTest(s.run.pc, s.screen.FocusField));  // already focused
      });
  // Most of these lie one column outside a region: Delete covers columns 62 to 69, so 61 and 70
  // miss. In the gap between drive and Disk Number both ends, 53 and 55, are tried.
  for (auto [row, col] : {std::pair{6, 53}, {6, 55}, {12, 56}, {15, 61}, {15, 70}, {17, 62}, {17, 69}, {25, 40}}) {
    CdromRun s(1);
    s.screen.FocusField = 4;
    s.host.Mouse(row, col);
    EXPECT_FALSE(CdromHoverTest(s.run.pc, s.screen.FocusField)) << row << "," << col;
    EXPECT_EQ(s.screen.FocusField, 4);
  }
}

TEST(CdromScreen, ColourForm) {
  CdromRun s;
  s.Complete(1, "E");
  std::optional<Console> shown = FirstShown(s);
  ASSERT_TRUE(shown);
  const Console& c = *shown;
  EXPECT_EQ(c.Text(4, 32, 19), "CDROM Configuration");
  EXPECT_EQ(c.At(4, 32).attr, MakeAttr(1, 7));
  const char* labels[] = {"CDROM Drive", "Disk Title", "Path to Discwick Filebase", "Disk Volume/Label",
                          "User Level to Access CDROM", "User Level to Download Files", "CD Type Letter"};
  // The seven labels stand on every second row, 6 to 18, each in a strip of 32 columns that starts
  // one column before the text.
  for (int i = 0; i < 7; ++i) {
    int row = 6 + 2 * i;
    EXPECT_EQ(c.Text(row, 9, static_cast<int>(std::string(labels[i]).size())), labels[i]);
    EXPECT_TRUE(test::AttrRun(c, row, 8, 32, MakeAttr(0, 7))) << row;
  }
  EXPECT_EQ(c.Text(6, 57, 11), "Disk Number");
  EXPECT_EQ(c.Text(6, 69, 4), " 1  ");
  EXPECT_TRUE(test::AttrRun(c, 6, 69, 4, MakeAttr(0, 2)));
  EXPECT_EQ(c.Text(15, 63, 6), "Delete");
  EXPECT_TRUE(test::AttrRun(c, 15, 61, 10, MakeAttr(14, 3)));
  EXPECT_EQ(c.Text(17, 64, 4), "Done");
  EXPECT_TRUE(test::AttrRun(c, 17, 62, 8, MakeAttr(15, 4)));
  EXPECT_EQ(c.Text(1, 1, 80), std::string(80, "░"_cp[0]));
  EXPECT_EQ(c.Text(24, 80, 1), std::string("░"_cp));
  EXPECT_EQ(c.At(1, 1).attr, MakeAttr(6, 0));
  EXPECT_TRUE(test::AttrRun(c, 20, 5, 72, MakeAttr(1, 1)));
  // The record in the field colour, the drive in the edit colour.
  EXPECT_EQ(c.Text(8, 44, 6), "Disc 1");
  EXPECT_TRUE(test::AttrRun(c, 8, 44, 29, MakeAttr(1, 7)));
  EXPECT_EQ(c.Text(6, 44, 8), "Drive E:");
  EXPECT_EQ(c.At(6, 44).attr, MakeAttr(14, 4));
  EXPECT_NE(c.Text(21, 8, 64).find("Enter CDROM Drive Letter for this DISK"), std::string::npos);
}

TEST(CdromScreen, MonochromeForm) {
  CdromRun s(0, 0);
  s.Complete(1, "E");
  std::optional<Console> shown = FirstShown(s);
  ASSERT_TRUE(shown);
  const Console& c = *shown;
  EXPECT_EQ(c.Text(1, 1, 80), std::string(80, ' '));  // the picture starts on row 2
  EXPECT_EQ(c.Text(3, 5, 1), std::string("░"_cp));
  EXPECT_EQ(c.Text(15, 62, 8), " Delete ");
  EXPECT_EQ(c.Text(17, 63, 6), " Done ");
  EXPECT_EQ(c.Text(13, 58, 1), std::string("┌"_cp));
  EXPECT_EQ(c.Text(13, 73, 1), std::string("┐"_cp));
  EXPECT_EQ(c.Text(6, 69, 4), "    ");  // no number until the field shows it
  EXPECT_EQ(c.Text(8, 9, 10), "Disk Title");
  // The frame's corners are in columns 58 and 73, so the run is 73 - 58 + 1 = 16 cells.
  EXPECT_TRUE(test::AttrRun(c, 15, 58, 16, MakeAttr(15, 0)));
  EXPECT_TRUE(test::AttrRun(c, 8, 44, 29, MakeAttr(0, 7)));
  EXPECT_EQ(c.At(6, 44).attr, MakeAttr(15, 0));  // editing: bright white on black
}

TEST(CdromScreen, MonochromeDeleteLeavesNoMarksBehind) {
  CdromRun s(0, 0);
  s.Complete(1, "E");
  s.Complete(2, "E");
  s.Press({kUp, kUp});  // Done, Delete
  s.host.When("CDROM RECORD 1").Key('d', kScanD);
  s.host.When("Disc 2").Key(0, kScanUp);  // on to the CD type
  s.host.After(0.2).Key(27, kScanEsc);
  bool checked = false;
  s.host.probe = [&] {
    // Looks once, after the focus has left Delete, because until then the button may still be
    // drawn as pressed or chosen.
    if (s.screen.FocusField != kType || checked) return;
    checked = true;
    // The word is back in column 63, where it stands in an untouched monochrome form.
    EXPECT_EQ(s.Screen().Text(15, 61, 10), "  Delete  ");
    EXPECT_TRUE(test::AttrRun(s.Screen(), 15, 61, 10, MakeAttr(15, 0)));
  };
  ASSERT_TRUE(s.RunScreen());
  EXPECT_TRUE(checked);
  EXPECT_EQ(s.run.config.cfg.cdroms[1].name, "Disc 2");
}

TEST(CdromScreen, DonePressesTheButtonAndSaves) {
  CdromRun s;
  s.Complete(1, "E");
  s.Press({kUp});
  bool pressed = false;
  s.host.probe = [&] {
    // Pressed, the word starts in column 65 instead of 64, and the cell at the button's old left
    // edge is painted in a single colour.
    if (s.Screen().Text(17, 63, 8) == "  Done  " && s.Screen().At(17, 62).attr == MakeAttr(9, 9)) pressed = true;
  };
  s.host.When("to Exit").Key(13, kScanEnter);
  ASSERT_FALSE(s.RunScreen());
  EXPECT_TRUE(pressed);
  EXPECT_EQ(s.screen.PromptRowOffset, 0);
  EXPECT_FALSE(s.host.tones.empty());
  EXPECT_NE(s.Ini().find("[CDROMS]\r\ncdroms=1\r\nvolume=VOL1\r\ncdrom name=Disc 1\r\ncdrom drive letter=E\r\n"
                         "view directory level=11\r\ndownload level=21\r\ncdtype filepath=C:\\CD\\1\r\ncdtype=A\r\n"),
            std::string::npos)
      << s.Ini();
}

// A failed Done keeps the screen and its edits: the reason stays until a
// key, the pressed button comes up again, and Done again saves.
TEST(CdromScreen, AFailedSaveStaysOnTheScreenUntilAKeyAndDoneAgainSaves) {
  CdromRun s;
  s.Complete(1, "E");
  int writes = 0;
  // Only the first write step fails. The counter goes up on write steps alone, because the test of
  // the step's name comes first.
  s.host.Files().faultHook = [&](const FileStep& f) { return f.step == "write" && writes++ == 0 ? kDosDiskFull : 0; };
  s.Press({kUp});
  std::string button, held, buttonAfter;
  s.host.probe = [&] {
    double now = s.host.Now();
    // Kept from before the first Enter, as the model for the released button. The row below is
    // included because pressing changes it too.
    if (button.empty() && s.Screen().Find("to Exit")) button = s.Screen().Text(17, 62, 10) + s.Screen().Text(18, 62, 10);
    // Read just before the space at 30, long after the failed save, to show that the message does
    // not go away by itself.
    if (now > 29 && now < 30) held = test::MessageRows(s.Screen());
    if (now > 30.2 && now < 30.5) buttonAfter = s.Screen().Text(17, 62, 10) + s.Screen().Text(18, 62, 10);
  };
  s.host.When("to Exit").Key(13, kScanEnter);
  s.host.At(30).Key(' ', kScanSpace);
  s.host.At(31).Key(13, kScanEnter);
  ASSERT_FALSE(s.RunScreen());
  // Had the first Done saved, the screen would have ended with the later keys still waiting; a
  // finished script shows that the second Enter was needed.
  EXPECT_TRUE(s.host.ScriptDone());
  EXPECT_NE(held.find("TARNVIK.INI not saved: the disk is full"), std::string::npos) << held;
  EXPECT_EQ(buttonAfter, button);
  EXPECT_TRUE(s.screen.save.saved);
  EXPECT_NE(s.Ini().find("cdrom name=Disc 1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tarn
