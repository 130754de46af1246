#pragma once
// TARNVIK.DAT, the door settings description file: the door list, the
// settings each door offers, and where a setting's current value comes from.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tarn {

struct ConfigDocument;
struct SetupConfig;

// Gives the next line of a file (without its line end); false at the end.
using LineSource = std::function<bool(std::string& line)>;

// A number of the door file (LeadingNumber), tabs skipped with the blanks.
long DoorNumber(std::string_view s);

// Width of a doorNames entry and of a cell of the door list.
constexpr int kDoorNameWidth = 17;
constexpr int kDefaultDoorInputLimit = 70;

// Fills doorCount and doorNames from ProgramDir + "TARNVIK.DAT". A file that
// cannot be opened or read whole is a failure saying why
// ("C:\TARNVIK\TARNVIK.DAT cannot be read (read fault)"), and the list
// read before stays.
Status ReadDoorList(ConfigDocument& doc);
// The same from any line source. More than 100 doors announced fills 100; a
// list cut short by the end of the file counts the names actually there.
void ParseDoorList(const LineSource& next, SetupConfig& cfg);

// Replaces value with the text after key in the first line holding it (any
// case), trailing spaces removed; unchanged when no line holds it. The
// door's own saved section (its doorTexts text) is searched first, a line
// starting with the key preferred over one merely containing it, so two doors
// sharing a key never see each other's value. Only a door with no saved
// section yet falls back to the whole of TARNVIK.INI; a read fault there
// before the key is found is noted in doc.readFault.
void LookUpDoorValue(ConfigDocument& doc, std::string_view ownSection, std::string_view key, std::string& value);
// The own-section half alone; true when the section held the key.
bool LookUpInSection(std::string_view section, std::string_view key, std::string& value);
// The lines of a saved section (a doorTexts entry) after its header line.
std::vector<std::string_view> SectionBodyLines(std::string_view section);

// Value case rule: a key whose first character is below 91 (capitals,
// digits, most punctuation) shows its value in upper case.
void ApplyDoorValueCase(std::string_view key, std::string& value);
// Input limit from a description: the two characters three and two places
// before "Characters Max." read as a number; 70 without that text.
int DoorInputLimit(std::string_view description);

// One setting as the file describes it; the view form points into lines
// held elsewhere (a reader that keeps the whole file).
template <typename Text>
struct BasicDoorSetting {
  Text key;
  Text defaultValue;
  Text description;
};
using DoorSetting = BasicDoorSetting<std::string>;
using DoorSettingView = BasicDoorSetting<std::string_view>;

// Walks TARNVIK.DAT for one door's sections, the way the pager goes through
// them: NextSection finds the next header (the top level is read until
// "[END]" or the end of the file), NextSetting gives that section's settings
// in order. A section cut short by the end of the file simply ends. Lines
// come as strings from a file, or as views of a file read whole.
template <typename Text>
class BasicDoorSectionReader {
 public:
  using Source = std::function<bool(Text& line)>;
  BasicDoorSectionReader(Source next, std::string_view doorName);

  // True with the header line as written when another section of the door
  // starts; false at "[END]" or the end of the file.
  bool NextSection(Text& headerLine);
  // True with the next setting of the current section; false when it is done.
  // Settings with an empty key are passed over: no line could carry them.
  bool NextSetting(BasicDoorSetting<Text>& setting);

 private:
  Source next_;
  std::string header_;
  long remaining_ = 0;
  bool done_ = false;
};
extern template class BasicDoorSectionReader<std::string>;
extern template class BasicDoorSectionReader<std::string_view>;
using DoorSectionReader = BasicDoorSectionReader<std::string>;
using LineViewSource = BasicDoorSectionReader<std::string_view>::Source;

// Opens ProgramDir + "TARNVIK.DAT" as a line source; an empty source when the
// file cannot be opened. A file that cannot be opened, or whose read fails
// part-way, is noted in doc.readFault when its lines end.
LineSource OpenDoorFile(ConfigDocument& doc);
// The whole of ProgramDir + "TARNVIK.DAT" as it is, for a reader that wants
// every line at once; a file that cannot be opened or read whole is noted in
// doc.readFault as OpenDoorFile notes it.
std::string ReadDoorFile(ConfigDocument& doc);

}  // namespace tarn
