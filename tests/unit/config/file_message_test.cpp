// A file problem on rows 23-24: one row when it fits, else two, broken
// between words and never inside the file's path.
#include "config/file_message.h"

#include <gtest/gtest.h>

#include "support/bare_run.h"

namespace tarn {
namespace {

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(FileMessage, RowsBreakBetweenWordsAndKeepThePathWhole) {
  const std::string deep = "/srv/My BBS/" + std::string(42, 'd') + "/TARNVIK.KEY";
  struct Case {
    std::string text, path;
    std::string row23, row24;  // as shown, one blank in front
  } cases[] = {
      {"Cannot read C:\\TARNVIK\\TARNVIK.INI: drive not ready", "", "", " Cannot read C:\\TARNVIK\\TARNVIK.INI: drive not ready"},
      {"Cannot write " + deep + ": disk full", deep, " Cannot write", " " + deep + ": disk full"},
      {std::string(70, 'x') + " C:\\TARNVIK\\TARNVIK.INI not saved", "", " " + std::string(70, 'x'),
       " C:\\TARNVIK\\TARNVIK.INI not saved"},
  };
  for (const Case& c : cases) {
    test::BareRun s;
    ShowFileMessage(s.run.pc, s.run.sound, c.text, c.path);
    EXPECT_EQ(Trimmed(s.Row(23)), c.row23) << c.text;
    EXPECT_EQ(Trimmed(s.Row(24)), c.row24) << c.text;
    EXPECT_EQ(s.At(24, 80).attr, MakeAttr(15, 4));
  }
}

}  // namespace
}  // namespace tarn
