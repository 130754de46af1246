/*
 * Checks where prompts land, how wide they count and what surrounds them on the screen. Each case
 * draws into a fresh BareRun, often over a row filled with x, so that the edges of the cleared
 * field show. A prompt's colour codes take no room in the width, while pieces passed as values are
 * shown literally. The last tests cover the pressed Done button, with the simulated clock showing
 * how long it waits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/prompt.h"
#include "support/bare_run.h"

namespace tarn {
namespace {

using test::BareRun;

TEST(Prompt, WidthAndPlacement) {
  struct Case {
    const char* prompt;
    int width, startCol;
  };
  // The start column is 8 plus 32 - width / 2, rounded half to even: width 22 gives 21 and column
  // 29, width 5 gives 29.5, then 30 and column 38.
  const Case cases[] = {
      {"", 0, 40},
      {"}{~`", 0, 40},
      {"`Enter The Sysop's Name", 22, 29},
      {"abcde", 5, 38},  // 32 - 2.5 rounds to the even 30
      {"abcdefg", 7, 36},  // 32 - 3.5 rounds to the even 28
      {"a|b", 3, 38},      // "|" counts as visible here
  };
  for (const Case& k : cases) {
    EXPECT_EQ(PromptWidth(k.prompt), k.width) << k.prompt;
    if (k.width == 0) continue;
    BareRun s;
    s.run.pc.con.Locate(19, 1);
    s.run.pc.con.Write(std::string(80, 'x'));
    ShowPrompt(s.run.pc, k.prompt);
    // The prompt's field is columns 8 to 71; the x's outside it must survive.
    EXPECT_EQ(s.Text(19, 1, 7), "xxxxxxx") << k.prompt;
    EXPECT_EQ(s.Text(19, 72, 9), "xxxxxxxxx") << k.prompt;
    EXPECT_EQ(s.Text(19, 8, k.startCol - 8), std::string(k.startCol - 8, ' ')) << k.prompt;
    EXPECT_NE(s.Text(19, k.startCol, 1), " ") << k.prompt;
  }
}

TEST(Prompt, ColoursAndOffset) {
  BareRun s;
  ShowPrompt(s.run.pc, "`Enter The Sysop's Name", 2);
  EXPECT_EQ(s.Text(21, 29, 22), "Enter The Sysop's Name");
  EXPECT_EQ(s.At(21, 29).attr, MakeAttr(10, 0));
  EXPECT_EQ(s.run.pc.con.Fg(), 15);  // white on black afterwards
  EXPECT_EQ(s.run.pc.con.Bg(), 0);
}

TEST(Prompt, ValuesJoinedIntoAPromptAreShownAsWritten) {
  struct Case {
    const char* value;
    const char* shown;  // the prompt's row from its first cell
  };
  const Case cases[] = {
      {"DOOR.SYS", "to DOOR.SYS for NODE"},
      {"{x}~@", "to {x}~@ for NODE"},
      {"\x1b[2JD\f\b\t\x9b", "to \x1b[2JD\f\b\t\x9b for NODE"},
  };
  for (const Case& k : cases) {
    BareRun s;
    s.run.pc.con.Locate(1, 1);
    s.run.pc.con.Write("ART");
    // The flag marks a value: its braces, tildes and escape bytes are text, not codes.
    ShowPrompt(s.run.pc, {{"`Path {to ", false}, {k.value, true}, {" `for }NODE", false}});
    EXPECT_EQ(s.Text(1, 1, 3), "ART") << k.value;  // nothing cleared
    int row = 0, col = 0;
    ASSERT_TRUE(s.run.pc.con.Find(k.shown, &row, &col)) << k.value;
    EXPECT_EQ(row, 19);
    // Centred on its visible width, the value counted as it stands.
    const int width = 8 + static_cast<int>(std::string(k.value).size()) + 9;
    // Find locates "to ", which follows the five cells of "Path ", so col - 5 is where the prompt
    // starts. For DOOR.SYS the width is 8 + 8 + 9 = 25, 32 - 12.5 = 19.5 rounds to 20, and the
    // prompt starts in column 28.
    EXPECT_EQ(col - 5, static_cast<int>(std::nearbyint(32 - width / 2.0)) + 8) << k.value;
    EXPECT_EQ(s.At(19, col + 3).attr, MakeAttr(14, 0)) << "the value in the colour before it";
  }
  // A value too long for the line is cut at its end; the prompt's own text stays.
  BareRun s;
  ShowPrompt(s.run.pc, {{"`to ", false}, {std::string(100, 'v'), true}, {" `end", false}});
  // The field holds 64 cells; "to " and " end" take 7, which leaves 57 for the value.
  EXPECT_EQ(s.Text(19, 8, 64), "to " + std::string(57, 'v') + " end");
  EXPECT_EQ(s.Text(19, 72, 1), " ");
}

TEST(Prompt, MusicPromptRow20) {
  BareRun s;
  s.run.pc.con.Locate(20, 1);
  s.run.pc.con.Write(std::string(80, 'x'));
  ShowMusicPrompt(s.run.pc, "@Welcome to the {TARNVIK DOOR SYSTEM!");
  EXPECT_EQ(PromptWidth("@Welcome to the {TARNVIK DOOR SYSTEM!"), 34);
  // Placement uses the measured width, 40 - 34 / 2 = 23, though 35 characters appear.
  EXPECT_EQ(s.Text(20, 23, 35), "Welcome to the TARNVIK DOOR SYSTEM!");
  EXPECT_EQ(s.Text(20, 1, 3), "xxx");
  EXPECT_EQ(s.Text(20, 79, 2), "xx");
  EXPECT_EQ(s.Text(20, 4, 19), std::string(19, ' '));
}

TEST(Prompt, DoneButtonPressedLook) {
  BareRun s;
  s.run.sound.SoundOff = 1;
  double t0 = s.host.Now();
  PressDoneButton(s.run.pc, s.run.sound, 16, 39);
  EXPECT_EQ(s.At(16, 38).attr, MakeAttr(9, 9));
  EXPECT_EQ(s.Text(16, 39, 8), "  Done  ");
  EXPECT_EQ(s.At(16, 39).attr, MakeAttr(15, 12));
  EXPECT_EQ(s.Text(17, 39, 9), std::string(9, ' '));
  EXPECT_EQ(s.At(17, 47).attr, MakeAttr(9, 9));
  EXPECT_NEAR(s.host.Now() - t0, 1.0, 0.05);
  EXPECT_TRUE(s.host.tones.empty());
}

TEST(Prompt, DoneButtonEndsEarlyOnKeyAndKeepsIt) {
  BareRun s;
  s.run.sound.SoundOff = 1;
  s.host.At(0.3).Key(13, 28);
  PressDoneButton(s.run.pc, s.run.sound, 16, 39);
  EXPECT_LT(s.host.Now(), 0.5);
  // The key only cuts the wait short and stays in the queue for the caller.
  EXPECT_TRUE(s.host.KeyWaiting());
}

TEST(Prompt, DoneButtonDoesNothingInMonochrome) {
  BareRun s;
  s.run.pc.ColorMode = 0;
  PressDoneButton(s.run.pc, s.run.sound, 16, 39);
  EXPECT_EQ(s.Text(16, 39, 8), std::string(8, ' '));
  EXPECT_EQ(s.host.Now(), 0);
  EXPECT_TRUE(s.host.tones.empty());
}

}  // namespace
}  // namespace tarn
