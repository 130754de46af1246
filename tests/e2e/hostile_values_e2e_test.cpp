// The real program on a TARNVIK.INI and TARNVIK.DAT whose every value holds
// control bytes and escape sequences: through the terminal, the node screen
// and the door pager keep their art, and typing lands under the cursor.
#include <gtest/gtest.h>

#include <string>

#include "config/config_lines.h"
#include "config/setup_config.h"
#include "support/drive_c_e2e.h"
#include "support/hostile_values.h"
#include "support/pty.h"

namespace tarn::test {
namespace {

class HostileValuesE2E : public DriveCE2E {
 protected:
  HostileValuesE2E() {
    SetupConfig cfg;
    FillHostile(cfg);
    drive.Write("TARNVIK/TARNVIK.INI", BuildConfigText(cfg, DefaultConfigLines('C')));
    drive.Write("TARNVIK/TARNVIK.KEY", "12-21-2026\r\n");
    drive.Write("TARNVIK/TARNVIK.DAT", HostileDat());
  }
  // Backspace and the mark where the cursor shows; the mark must appear there.
  // The field's editor is open once its cursor shows on the field's row.
  // Backspace erases the character before the cursor, or does nothing in an
  // empty field (then it shows nothing, so only its being read is waited for).
  static void TypeAtCursor(Pty& p, int fieldRow, bool erases) {
    const VtermScreen& vt = p.Terminal();
    ASSERT_TRUE(p.WaitUntil([&] { return vt.CursorVisible() && vt.CursorRow() - p.Top() == fieldRow; }))
        << "no cursor on row " << fieldRow << "\n" << p.Dump();
    const int before = vt.CursorCol();
    p.Send(key::kBackspace);
    if (erases)
      ASSERT_TRUE(p.WaitUntil([&] { return vt.CursorCol() == before - 1; })) << p.Dump();
    else
      ASSERT_TRUE(p.WaitInputRead()) << p.Dump();
    const int row = p.Terminal().CursorRow() - p.Top(), col = p.Terminal().CursorCol() - p.Left();
    EXPECT_TRUE(p.Terminal().CursorVisible());
    p.Send(std::string(1, kMark));
    EXPECT_TRUE(p.WaitUntil([&] { return p.Text(row, col, 1) == std::string(1, kMark); }))
        << "typed at " << row << "," << col << "\n"
        << p.Dump();
  }
};

TEST_F(HostileValuesE2E, NodeScreenKeepsItsArtAndTypingLandsAtTheCursor) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES")) << p.Dump();
  // The text fields in the order Down visits them: a piece of each prompt,
  // the field's row (0: a toggle, not typed into), whether it holds a value.
  const struct {
    const char* prompt;
    int row;
    bool holdsValue;
  } fields[] = {{"Total Number of BBS NODES", 4, true}, {"Enter Your BBS Name", 6, true},
                {"to Toggle BBS TYPE", 0, false},       {"Enter The Sysop's Name", 8, true},
                {"BBS Version Number", 10, true},       {"DATA File For Your BBS", 10, true},
                {"Path to DOOR.SYS", 12, false}};
  for (const auto& f : fields) {
    ASSERT_TRUE(p.WaitFor(f.prompt)) << f.prompt << "\n" << p.Dump();
    EXPECT_EQ(p.Text(4, 9, 11), "Total Nodes") << p.Dump();
    EXPECT_EQ(p.Text(6, 9, 8), "BBS Name");
    EXPECT_EQ(p.Text(16, 47, 4), "Node");
    EXPECT_EQ(p.Text(2, 5, 3), Utf8("\xdc\xdc\xdc"));  // the frame's top edge
    if (f.row) TypeAtCursor(p, f.row, f.holdsValue);
    p.Send(key::kDown);
  }
  // The data file stands in the prompt as written, a glyph for its Escape.
  EXPECT_TRUE(p.Contains("Path to DOOR.SYS" + Utf8("\x1b") + "[2J")) << p.Dump();
  p.Escape();
  EXPECT_EQ(p.WaitExit(), 0);  // the quick exit, nothing saved
}

TEST_F(HostileValuesE2E, DoorPagerShowsNamesAndValuesAsWritten) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(8, 30).bg == 2; })) << p.Dump();
  p.Send(key::kEnter);
  const std::string name = Utf8("A" + Hostile(15));
  ASSERT_TRUE(p.WaitFor(name)) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("First")) << p.Dump();
  EXPECT_TRUE(p.Contains(Utf8(Hostile(40)))) << p.Dump();
  TypeAtCursor(p, 21, true);
  EXPECT_TRUE(p.Contains(name)) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Second")) << p.Dump();
  TypeAtCursor(p, 21, true);
  EXPECT_TRUE(p.Contains(name)) << p.Dump();
  p.Escape();
}

}  // namespace
}  // namespace tarn::test
