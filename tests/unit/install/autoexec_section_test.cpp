// The installer's change on a DOSBox configuration: the SET line as line two
// of what DOSBox runs as its AUTOEXEC.BAT, its PATH lines, nothing else.
#include "install/autoexec_section.h"

#include <gtest/gtest.h>

#include "support/table_case.h"

namespace tarn {
namespace {

using test::ForEachCase;

// Whole texts are compared, so a change outside the section or to an untouched line fails the case
// too.
TEST(AutoexecSection, TheSetLineAndPathAsDosboxRunsThem) {
  struct Case {
    const char* name;
    // The two are equal where the edit must leave the configuration alone.
    std::string conf, want;
  } cases[] = {
      {"line two of the section, comments and blank lines not counted; PATH lines of it only",
       "[dos]\nPATH=x\n[autoexec]\n# mine\n\nmount c /bbs\n  path = Z:\\\n",
       "[dos]\nPATH=x\n[autoexec]\n# mine\n\nmount c /bbs\nSET TARNVIK=C:\\T\\TARNVIK.INI\nPATH = C:\\T;Z:\\\n"},
      {"the file's own line ends; an unknown heading leaves the lines in the section",
       "[autoexec]\r\nmount c /bbs\r\n[mine]\r\nPATH Z:\\\r\n",
       "[autoexec]\r\nmount c /bbs\r\nSET TARNVIK=C:\\T\\TARNVIK.INI\r\n[mine]\r\nPATH = C:\\T;Z:\\\r\n"},
      {"a section without lines gets the SET line under its heading", "[autoexec]\n[sdl]\nx=1\n",
       "[autoexec]\nSET TARNVIK=C:\\T\\TARNVIK.INI\n[sdl]\nx=1\n"},
      {"a SET TARNVIK already there changes nothing", "[autoexec]\nmount c /bbs\nSET TARNVIK=C:\\X\\TARNVIK.INI\nPATH Z:\\\n",
       "[autoexec]\nmount c /bbs\nSET TARNVIK=C:\\X\\TARNVIK.INI\nPATH Z:\\\n"},
  };
  ForEachCase(
      cases, [](const Case& c) { return c.name; },
      [](const Case& c) {
        // The callback receives the directory list without the PATH keyword and returns the
        // complete new line, so "  path = Z:\" becomes "PATH = C:\T;Z:\" and the old spelling and
        // indent are lost.
        AutoexecEdit e = EditAutoexecSection(c.conf, "SET TARNVIK=C:\\T\\TARNVIK.INI",
                                             [](const std::string&, const std::string& list) { return "PATH = C:\\T;" + list; });
        EXPECT_EQ(e.text, c.want);
        // The expected flag is derived: a text that already sets TARNVIK is the one case here
        // whose result equals its input.
        EXPECT_EQ(e.setsTarnvik, c.conf == c.want);
      });
}

}  // namespace
}  // namespace tarn
