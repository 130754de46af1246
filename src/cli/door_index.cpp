#include "cli/door_index.h"

#include <algorithm>
#include <memory>

#include "cli/key_finder.h"

#include "config/config_document.h"
#include "config/config_lines.h"
#include "console/text.h"
#include "dos/dos_names.h"

namespace tarn {

DoorFileIndex::DoorFileIndex(ConfigDocument& doc)
    : bytes_(ReadDoorFile(doc)) {
  // No DOS file is longer than 4 GiB less a byte.
  std::string_view text = WithoutEndOfText(std::string_view(bytes_).substr(0, UINT32_MAX));
  ForEachLineView(text, [&](std::string_view l) {
    lines_.push_back({static_cast<uint32_t>(l.data() - text.data()), static_cast<uint32_t>(l.size())});
  });
  // A door's header and "[END]" both begin with "[", whatever their case.
  for (size_t k = 0; k < lines_.size(); ++k)
    if (const std::string_view l = Line(k); !l.empty() && l[0] == '[') headers_[UpperAscii(l)].push_back(k);
}

std::string_view DoorFileIndex::FirstLine() const { return lines_.empty() ? std::string_view() : Line(0); }

LineViewSource DoorFileIndex::Source(std::string_view doorName) const {
  static const std::vector<size_t> kNowhere;
  // The reader stops at "[END]" exactly; the upper-cased key also holds
  // "[end]" and the like, so the exact ones are picked out.
  auto places = [&](const std::string& upper) -> const std::vector<size_t>& {
    auto it = headers_.find(upper);
    return it == headers_.end() ? kNowhere : it->second;
  };
  std::vector<size_t> ends;
  for (size_t k : places("[END]"))
    if (Line(k) == "[END]") ends.push_back(k);
  struct State {
    size_t pos = 0;
    long pending = -1;     // lines of a section still to give; -1 at the top level
    bool countNext = false;
  };
  auto st = std::make_shared<State>();
  const std::vector<size_t>& headers = places(DoorHeader(doorName));
  return [this, st, &headers, ends = std::move(ends)](std::string_view& line) {
    if (st->countNext) {
      if (st->pos >= lines_.size()) return false;
      line = Line(st->pos++);
      st->countNext = false;
      st->pending = 3 * std::max(0L, DoorNumber(line));
      return true;
    }
    if (st->pending > 0) {
      if (st->pos >= lines_.size()) return false;
      --st->pending;
      line = Line(st->pos++);
      return true;
    }
    // Top level: only the door's own header or "[END]" matters to the reader.
    auto h = std::lower_bound(headers.begin(), headers.end(), st->pos);
    auto e = std::lower_bound(ends.begin(), ends.end(), st->pos);
    size_t next = std::min(h == headers.end() ? lines_.size() : *h, e == ends.end() ? lines_.size() : *e);
    if (next >= lines_.size()) return false;
    line = Line(next);
    st->pos = next + 1;
    st->countNext = h != headers.end() && *h == next;
    return true;
  };
}

std::vector<DoorFileIndex::Section> DoorFileIndex::Settings(std::string_view doorName) const {
  std::vector<Section> sections;
  BasicDoorSectionReader<std::string_view> reader(Source(doorName), doorName);
  std::string_view header;
  DoorSettingView s;
  while (reader.NextSection(header)) {
    sections.push_back({std::string(header), {}});
    while (reader.NextSetting(s))
      sections.back().settings.push_back({std::string(s.key), std::string(s.defaultValue), std::string(s.description)});
  }
  return sections;
}

std::vector<DoorSettingView> DoorFileIndex::AllSettingViews(std::string_view doorName) const {
  std::vector<DoorSettingView> all;
  BasicDoorSectionReader<std::string_view> reader(Source(doorName), doorName);
  std::string_view header;
  DoorSettingView s;
  while (reader.NextSection(header))
    while (reader.NextSetting(s)) all.push_back(s);
  return all;
}

namespace {

std::vector<std::string_view> Keys(const std::vector<DoorSetting>& settings) {
  std::vector<std::string_view> keys;
  keys.reserve(settings.size());
  for (const DoorSetting& s : settings) keys.push_back(s.key);
  return keys;
}

// The value after the key at `at`, trailing spaces removed (FindKeyValue).
std::string ValueAfter(std::string_view line, size_t at) { return std::string(WithoutTrailingSpaces(line.substr(at))); }

}  // namespace

std::vector<std::optional<std::string>> SavedDoorValues(std::string_view section,
                                                        const std::vector<std::string_view>& keys) {
  const std::vector<std::string_view> lines = SectionBodyLines(section);
  KeyFinder finder(keys);
  finder.Scan(lines);
  std::vector<std::optional<std::string>> out(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    // A line that starts with the key is the setting's own; one that holds
    // it further in (a longer key ending in the same text) comes second.
    const KeyFinder::Found& own = finder.Starting(i);
    const KeyFinder::Found& any = finder.Holding(i);
    if (own.line >= 0)
      out[i] = ValueAfter(lines[static_cast<size_t>(own.line)], keys[i].size());
    else if (any.line >= 0)
      out[i] = ValueAfter(lines[static_cast<size_t>(any.line)], any.at + keys[i].size());
  }
  return out;
}

std::vector<std::optional<std::string>> SavedDoorValues(std::string_view section,
                                                        const std::vector<DoorSetting>& settings) {
  return SavedDoorValues(section, Keys(settings));
}

std::vector<std::string> CurrentDoorValues(std::string_view section, const std::vector<DoorSetting>& settings,
                                           const ConfigLines& file) {
  std::vector<std::string> out;
  out.reserve(settings.size());
  for (const DoorSetting& s : settings) out.push_back(s.defaultValue);
  if (!section.empty()) {
    std::vector<std::optional<std::string>> saved = SavedDoorValues(section, settings);
    for (size_t i = 0; i < settings.size(); ++i)
      if (saved[i]) out[i] = std::move(*saved[i]);
  } else {
    // No section of its own yet: the first line of the whole file holding the key.
    std::vector<std::string_view> lines(file.begin(), file.end());
    KeyFinder finder(Keys(settings));
    finder.Scan(lines);
    for (size_t i = 0; i < settings.size(); ++i)
      if (const KeyFinder::Found& any = finder.Holding(i); any.line >= 0)
        out[i] = ValueAfter(lines[static_cast<size_t>(any.line)], any.at + settings[i].key.size());
  }
  for (size_t i = 0; i < settings.size(); ++i) ApplyDoorValueCase(settings[i].key, out[i]);
  return out;
}

}  // namespace tarn
