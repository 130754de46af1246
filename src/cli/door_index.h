#pragma once
// TARNVIK.DAT read once for the verbs that look at every door: each door's
// line source gives the door section reader exactly the lines it would act
// on, passing over the top-level lines it would only compare and drop, so
// a hundred doors cost one read of the file, not a hundred.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

 private:
  std::vector<std::string> lines_;
  std::unordered_map<std::string, std::vector<size_t>> at_;  // upper-cased line -> its places
};

}  // namespace tarn
