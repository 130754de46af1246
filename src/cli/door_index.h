#pragma once
// TARNVIK.DAT read once for the verbs that look at every door: each door's
// line source gives the door section reader exactly the lines it would act
// on, passing over the top-level lines it would only compare and drop, so
// a hundred doors cost one read of the file, not a hundred.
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

  // The first line of the file (the door count); empty when there is none.
  const std::string& FirstLine() const;
  // A source for DoorSectionReader(source, doorName).
  LineSource Source(std::string_view doorName) const;

  // A door's settings in TARNVIK.DAT, section by section, in file order.
  struct Section {
    std::string header;
    std::vector<DoorSetting> settings;
  };
  std::vector<Section> Settings(std::string_view doorName) const;
  // The same, every section's settings one after another.
  std::vector<DoorSetting> AllSettings(std::string_view doorName) const;

 private:
  std::vector<std::string> lines_;
  std::unordered_map<std::string, std::vector<size_t>> at_;  // upper-cased line -> its places
};

// What LookUpInSection finds for each setting in a door's saved section (its
// doorTexts text), all in one pass: the value, or nothing where the section
// does not hold the key.
std::vector<std::optional<std::string>> SavedDoorValues(std::string_view section,
                                                        const std::vector<DoorSetting>& settings);

// The value each setting's screen offers: the default, replaced as
// LookUpDoorValue replaces it (from the door's own section, or for a door
// with none from the first line of `file` holding the key; `file` is empty
// when there is no TARNVIK.INI), in capitals by the value case rule.
std::vector<std::string> CurrentDoorValues(std::string_view section, const std::vector<DoorSetting>& settings,
                                           const ConfigLines& file);

}  // namespace tarn
