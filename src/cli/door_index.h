#pragma once
// TARNVIK.DAT read once for the verbs that look at every door: each door's
// line source gives the door section reader exactly the lines it would act
// on, passing over the top-level lines it would only compare and drop, so
// a hundred doors cost one read of the file, not a hundred.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/config_lines.h"
#include "config/door_file.h"

namespace tarn {

struct ConfigDocument;

class DoorFileIndex {
 public:
  explicit DoorFileIndex(ConfigDocument& doc);
  // The lines are views into the index's own copy of the file.
  DoorFileIndex(const DoorFileIndex&) = delete;
  DoorFileIndex& operator=(const DoorFileIndex&) = delete;

  // The first line of the file (the door count); empty when there is none.
  std::string_view FirstLine() const;
  // A source for BasicDoorSectionReader<std::string_view>(source, doorName):
  // views of the index's own copy of the file.
  LineViewSource Source(std::string_view doorName) const;

  // A door's settings in TARNVIK.DAT, section by section, in file order.
  struct Section {
    std::string header;
    std::vector<DoorSetting> settings;
  };
  std::vector<Section> Settings(std::string_view doorName) const;
  // Every section's settings one after another, as views of the index's copy.
  std::vector<DoorSettingView> AllSettingViews(std::string_view doorName) const;

 private:
  std::string bytes_;
  // Each line as DosFile::ReadLine gives it, by its place in bytes_: half
  // the room of a view, for the thousands of lines of a large file.
  struct Place {
    uint32_t start, size;
  };
  std::vector<Place> lines_;
  std::string_view Line(size_t k) const { return std::string_view(bytes_).substr(lines_[k].start, lines_[k].size); }
  // Upper-cased header line ("[...]") -> its places: the only lines the
  // reader looks for at the top level.
  std::unordered_map<std::string, std::vector<size_t>> headers_;
};

// What LookUpInSection finds for each setting in a door's saved section (its
// doorTexts text), all in one pass: the value, or nothing where the section
// does not hold the key.
std::vector<std::optional<std::string>> SavedDoorValues(std::string_view section,
                                                        const std::vector<DoorSetting>& settings);
// The same for settings given by their keys.
std::vector<std::optional<std::string>> SavedDoorValues(std::string_view section,
                                                        const std::vector<std::string_view>& keys);

// The value each setting's screen offers: the default, replaced as
// LookUpDoorValue replaces it (from the door's own section, or for a door
// with none from the first line of `file` holding the key; `file` is empty
// when there is no TARNVIK.INI), in capitals by the value case rule.
std::vector<std::string> CurrentDoorValues(std::string_view section, const std::vector<DoorSetting>& settings,
                                           const ConfigLines& file);

}  // namespace tarn
