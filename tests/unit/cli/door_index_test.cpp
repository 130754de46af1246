// The indexed door file gives the section reader what the file itself gives
// it, on files shaped to trip a shortcut.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/door_index.h"
#include "session/session.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

// What a reader takes from a source: the file's own lines as strings, or
// the index's views.
template <typename Text>
std::string Walk(std::function<bool(Text&)> source, const std::string& door) {
  BasicDoorSectionReader<Text> reader(std::move(source), door);
  std::string out;
  Text header;
  while (reader.NextSection(header)) {
    out += "<" + std::string(header) + ">";
    BasicDoorSetting<Text> s;
    while (reader.NextSetting(s))
      out += std::string(s.key) + "|" + std::string(s.defaultValue) + "|" + std::string(s.description) + ";";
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
  // The index splits the file itself: every line end a DOS file knows, a
  // last line without one, and the end-of-text mark.
  const char* endings[] = {"\r\n", "\n", "\r", "\r\r\n", "\x1a\r\n"};
  for (const Case& c : cases) {
    for (const char* end : endings) {
      for (const std::string& last : {std::string(end), std::string(), std::string("\x1a"), std::string("\r\n\x1a")}) {
        SCOPED_TRACE(std::string(c.name) + " ending " + testing::PrintToString(end) + testing::PrintToString(last));
        ScriptedHost host;
        std::string text;
        for (size_t k = 0; k < c.lines.size(); ++k) text += c.lines[k] + (k + 1 < c.lines.size() ? end : last);
        host.WriteFile("TARNVIK/TARNVIK.DAT", text);
        tarn::Session run(host);
        run.config.ProgramDir = "C:\\TARNVIK\\";
        DoorFileIndex index(run.config);
        std::string first;
        EXPECT_EQ(index.FirstLine(), OpenDoorFile(run.config)(first) ? first : "");
        for (const char* door : {" One", "Two ", "Three"})
          EXPECT_EQ(Walk(index.Source(door), door), Walk(OpenDoorFile(run.config), door)) << door;
      }
    }
  }
}

// The one-pass lookups find what a search per key finds (LookUpInSection in
// a saved section, LookUpDoorValue's first line of the file holding the key
// for a door without one), on sections made to trip them: keys ending others,
// keys inside longer keys, keys that overlap, case, repeats, empty keys.
TEST(DoorValues, FindWhatASearchPerKeyFinds) {
  std::mt19937 rng(2024);
  const std::string letters = "aAbB=";  // few letters, so keys overlap a lot
  auto word = [&](size_t most) {
    std::string w;
    for (size_t n = rng() % (most + 1); n > 0; --n) w += letters[rng() % letters.size()];
    return w;
  };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::vector<DoorSetting> settings;
    for (int k = static_cast<int>(rng() % 8); k >= 0; --k) settings.push_back({word(4), word(2), ""});
    std::string section = "[Door]\r\n";
    ConfigLines file;
    for (int l = static_cast<int>(rng() % 10); l >= 0; --l) {
      std::string line = word(9) + (rng() % 3 == 0 ? "  " : "");
      section += line + "\r\n";
      file.push_back(line);
    }
    ScriptedHost host;
    std::string ini;
    for (const std::string& l : file) ini += l + "\r\n";
    host.WriteFile("TARNVIK/TARNVIK.INI", ini);
    tarn::Session run(host);
    run.config.ConfigPath = "C:\\TARNVIK\\TARNVIK.INI";
    const std::vector<std::optional<std::string>> saved = SavedDoorValues(section, settings);
    const std::vector<std::string> own = CurrentDoorValues(section, settings, file);
    const std::vector<std::string> fromFile = CurrentDoorValues("", settings, file);
    for (size_t i = 0; i < settings.size(); ++i) {
      const DoorSetting& s = settings[i];
      SCOPED_TRACE("key " + s.key);
      std::string value;
      const bool found = LookUpInSection(section, s.key, value);
      EXPECT_EQ(saved[i].has_value(), found);
      if (found) {
        EXPECT_EQ(*saved[i], value);
      }
      for (auto [sectionText, got] : {std::pair{std::string_view(section), &own}, {std::string_view(), &fromFile}}) {
        std::string expected = s.defaultValue;
        LookUpDoorValue(run.config, sectionText, s.key, expected);
        ApplyDoorValueCase(s.key, expected);
        EXPECT_EQ((*got)[i], expected) << (sectionText.empty() ? "from the file" : "from the section");
      }
    }
  }
}

}  // namespace
}  // namespace tarn
