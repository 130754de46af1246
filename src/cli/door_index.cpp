#include "cli/door_index.h"

#include <algorithm>
#include <memory>

#include "config/config_document.h"
#include "config/config_lines.h"
#include "dos/dos_names.h"

namespace tarn {

DoorFileIndex::DoorFileIndex(ConfigDocument& doc) {
  LineSource file = OpenDoorFile(doc);
  for (std::string line; file(line);) lines_.push_back(line);
  for (size_t k = 0; k < lines_.size(); ++k) at_[UpperAscii(lines_[k])].push_back(k);
}

const std::string& DoorFileIndex::FirstLine() const {
  static const std::string kNone;
  return lines_.empty() ? kNone : lines_.front();
}

LineSource DoorFileIndex::Source(std::string_view doorName) const {
  static const std::vector<size_t> kNowhere;
  // The reader stops at "[END]" exactly; the upper-cased key also holds
  // "[end]" and the like, so the exact ones are picked out.
  auto places = [&](const std::string& upper) -> const std::vector<size_t>& {
    auto it = at_.find(upper);
    return it == at_.end() ? kNowhere : it->second;
  };
  std::vector<size_t> ends;
  for (size_t k : places("[END]"))
    if (lines_[k] == "[END]") ends.push_back(k);
  struct State {
    size_t pos = 0;
    long pending = -1;     // lines of a section still to give; -1 at the top level
    bool countNext = false;
  };
  auto st = std::make_shared<State>();
  const std::vector<size_t>& headers = places(DoorHeader(doorName));
  return [this, st, &headers, ends = std::move(ends)](std::string& line) {
    if (st->countNext) {
      if (st->pos >= lines_.size()) return false;
      line = lines_[st->pos++];
      st->countNext = false;
      st->pending = 3 * std::max(0L, DoorNumber(line));
      return true;
    }
    if (st->pending > 0) {
      if (st->pos >= lines_.size()) return false;
      --st->pending;
      line = lines_[st->pos++];
      return true;
    }
    // Top level: only the door's own header or "[END]" matters to the reader.
    auto h = std::lower_bound(headers.begin(), headers.end(), st->pos);
    auto e = std::lower_bound(ends.begin(), ends.end(), st->pos);
    size_t next = std::min(h == headers.end() ? lines_.size() : *h, e == ends.end() ? lines_.size() : *e);
    if (next >= lines_.size()) return false;
    line = lines_[next];
    st->pos = next + 1;
    st->countNext = h != headers.end() && *h == next;
    return true;
  };
}

std::vector<DoorFileIndex::Section> DoorFileIndex::Settings(std::string_view doorName) const {
  std::vector<Section> sections;
  DoorSectionReader reader(Source(doorName), doorName);
  std::string header;
  while (reader.NextSection(header)) {
    sections.push_back({header, {}});
    DoorSetting s;
    while (reader.NextSetting(s)) sections.back().settings.push_back(s);
  }
  return sections;
}

}  // namespace tarn
