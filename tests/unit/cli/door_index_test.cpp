// The indexed door file gives the section reader what the file itself gives
// it, on files shaped to trip a shortcut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/door_index.h"
#include "session/session.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

std::string Walk(LineSource source, const std::string& door) {
  DoorSectionReader reader(std::move(source), door);
  std::string out, header;
  while (reader.NextSection(header)) {
    out += "<" + header + ">";
    DoorSetting s;
    while (reader.NextSetting(s)) out += s.key + "|" + s.defaultValue + "|" + s.description + ";";
  }
  return out;
}

TEST(DoorFileIndex, GivesTheReaderWhatTheFileGives) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"Plain", {"DOORS=2", "One", "Two", "[One]", "1", "A=", "a", "`A", "[Two]", "1", "B=", "b", "`B", "[END]"}},
      {"HeaderRepeatedLaterWins", {"DOORS=1", "One", "[One]", "1", "A=", "1", "`", "[one]", "1", "A=", "2", "`", "[END]"}},
      // A line that equals a header inside the door's own settings is a setting.
      {"HeaderInsideOwnSettings", {"DOORS=1", "One", "[One]", "2", "[ONE]", "x", "`", "B=", "y", "`", "[END]"}},
      // Inside another door's settings it is read at the top level.
      {"HeaderInsideOtherSettings", {"DOORS=2", "One", "Two", "[Two]", "1", "[One]", "2", "`", "C=", "z", "`", "[END]"}},
      {"EndInsideOwnSettings", {"DOORS=1", "One", "[One]", "1", "[END]", "v", "`", "[One]", "1", "D=", "w", "`"}},
      {"EndInsideOtherSettingsStops", {"DOORS=2", "One", "Two", "[Two]", "1", "[END]", "", "", "[One]", "1", "E=", "", ""}},
      {"LowerEndIsNoEnd", {"DOORS=1", "One", "[end]", "[One]", "1", "F=", "f", "`"}},
      {"FractionalCount", {"DOORS=1", "One", "[One]", "1.6", "A=", "", "", "B=", "", "", "[One]", "1", "C=", "", ""}},
      {"CutShort", {"DOORS=1", "One", "[One]", "3", "A=", "a"}},
      {"NegativeCount", {"DOORS=1", "One", "[One]", "-2", "[One]", "1", "G=", "", "", "[END]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    std::string text;
    for (const auto& l : c.lines) text += l + "\r\n";
    host.WriteFile("TARNVIK/TARNVIK.DAT", text);
    tarn::Session run(host);
    run.config.ProgramDir = "C:\\TARNVIK\\";
    DoorFileIndex index(run.config);
    EXPECT_EQ(index.FirstLine(), c.lines[0]);
    for (const char* door : {" One", "Two ", "Three"})
      EXPECT_EQ(Walk(index.Source(door), door), Walk(OpenDoorFile(run.config), door)) << door;
  }
}

}  // namespace
}  // namespace tarn
