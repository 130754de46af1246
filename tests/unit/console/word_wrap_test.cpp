// Long messages broken between words: where the breaks fall, and the
// console rows they become.
#include "console/word_wrap.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace tarn {
namespace {

TEST(WordWrap, BreaksFallBetweenWords) {
  // The field whole names a part that may not be broken even at its blanks. A word joined to it
  // goes along: "TARNVIK=/my bbs/T.INI" is 21 characters and fits a row of 22, but not behind "x
  // ".
  struct Case {
    const char* text;
    size_t width;
    std::vector<std::string> rows;
    const char* whole = "";
  } cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"Missing file: C:\\TARNVIK\\TARNVIK.DAT", 24, {"Missing file:", "C:\\TARNVIK\\TARNVIK.DAT"}},
      {"Missing file: /srv/Door Games/X.DAT now", 28, {"Missing file:", "/srv/Door Games/X.DAT now"}, "/srv/Door Games/X.DAT"},
      {"x TARNVIK=/my bbs/T.INI", 22, {"x", "TARNVIK=/my bbs/T.INI"}, "/my bbs/T.INI"},
      {"a /very/long/path/name here", 8, {"a", "/very/lo", "ng/path/", "name", "here"}},  // cut only past a row
      {"two  blanks", 20, {"two  blanks"}},
      {"for example C:\\TARNVIK\\TARNVIK.INI", 30, {"for example", "C:\\TARNVIK\\TARNVIK.INI"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BreakBetweenWords(c.text, c.width, c.whole), c.rows) << c.text;
}

TEST(WordWrap, RowsOnTheConsoleEndWithOneLineBreakEach) {
  Console con;
  // The path has 75 characters and the text before it 18. Together they pass 80, so the path moves
  // to row 2 whole and columns 18 to 80 of row 1 stay blank.
  std::string path = "C:\\" + std::string(60, 'X') + "\\TARNVIK.INI";
  WriteWrapped(con, "TARNVIK must hold " + path);
  WriteWrapped(con, std::string(80, '-'));  // a full row is one row, not two
  WriteWrapped(con, "end");
  EXPECT_EQ(con.Text(1, 1, 18), "TARNVIK must hold ");
  EXPECT_EQ(con.Text(1, 18, 63), std::string(63, ' '));
  EXPECT_EQ(con.Text(2, 1, static_cast<int>(path.size())), path);
  EXPECT_EQ(con.Text(3, 1, 80), std::string(80, '-'));
  EXPECT_EQ(con.Text(4, 1, 3), "end");
  // Four rows were written, the 80 dashes taking one, so the cursor waits at the start of row 5.
  EXPECT_EQ(con.Row(), 5);
  EXPECT_EQ(con.Col(), 1);
}

}  // namespace
}  // namespace tarn
