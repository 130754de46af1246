#include "config/door_file.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/leading_number.h"
#include "config/config_document.h"
#include "config/config_file.h"
#include "config/config_lines.h"
#include "config/file_message.h"
#include "config/setup_config.h"
#include "console/text.h"
#include "dos/dos_file.h"
#include "dos/dos_names.h"
#include "dos/dosfs.h"
#include "host/host.h"

namespace tarn {

long DoorNumber(std::string_view s) { return LeadingNumber(s, {.tabs = true}); }

void ParseDoorList(const LineSource& next, SetupConfig& cfg) {
  for (int i = 1; i <= kMaxDoors; ++i) cfg.doorNames[i] = std::string(kDoorNameWidth, ' ');
  cfg.doorCount = 0;
  std::string line;
  if (!next(line)) return;
  long count = DoorNumber(line.size() > 6 ? std::string_view(line).substr(6) : std::string_view{});
  if (count < 0) count = 0;
  if (count > kMaxDoors) count = kMaxDoors;  // the table holds 100
  int read = 0;
  while (read < count && next(line)) {
    ++read;
    std::string entry = " " + line + std::string(kDoorNameWidth, ' ');
    cfg.doorNames[read] = entry.substr(0, kDoorNameWidth);
  }
  // A list cut short by the end of the file has only the names it holds.
  cfg.doorCount = read;
}

namespace {

std::string DoorFilePath(const ConfigDocument& doc) { return doc.ProgramDir + "TARNVIK.DAT"; }

// TARNVIK.DAT open for reading; null, with doc.readFault, when it cannot be.
std::unique_ptr<DosFile> OpenDat(ConfigDocument& doc, const std::string& path) {
  // Start-up refuses a DAT that is no file; one swapped in later is not read.
  if (std::string kind = doc.host.Files().NonRegularKind(path); !kind.empty()) {
    doc.readFault = path + " is " + kind + ", not a file";
    return nullptr;
  }
  auto opened = doc.host.Files().Open(path, OpenMode::Read);
  if (!opened) {
    doc.readFault = CannotRead(path, opened.code());
    return nullptr;
  }
  return std::move(*opened);
}

}  // namespace

LineSource OpenDoorFile(ConfigDocument& doc) {
  const std::string path = DoorFilePath(doc);
  std::shared_ptr<DosFile> file = OpenDat(doc, path);
  if (!file) return [](std::string&) { return false; };
  // The end of the lines is the end of the file only when the read says so.
  return [file, &doc, path](std::string& line) mutable {
    if (!file) return false;
    if (file->ReadLine(line)) return true;
    if (Status closed = file->Close(); !closed)
      doc.readFault = CannotRead(path, closed.code());
    file.reset();
    return false;
  };
}

std::string ReadDoorFile(ConfigDocument& doc) {
  const std::string path = DoorFilePath(doc);
  std::unique_ptr<DosFile> file = OpenDat(doc, path);
  if (!file) return std::string();
  Result<std::string> read = ReadToEnd(*file);
  if (!read) {
    doc.readFault = CannotRead(path, read.code());
    return std::string();
  }
  return std::move(*read);
}

Status ReadDoorList(ConfigDocument& doc) {
  doc.readFault.clear();
  // On the heap: a whole configuration is too large a thing for the stack.
  auto read = std::make_unique<SetupConfig>();
  ParseDoorList(OpenDoorFile(doc), *read);
  // A list cut short by a fault is not the list: the one before stays.
  if (!doc.readFault.empty()) return Failure(kDosReadFault, doc.readFault);
  doc.cfg.doorNames = std::move(read->doorNames);
  doc.cfg.doorCount = read->doorCount;
  return {};
}

std::vector<std::string_view> SectionBodyLines(std::string_view section) {
  std::vector<std::string_view> lines;
  size_t pos = section.find('\n');
  pos = pos == std::string_view::npos ? section.size() : pos + 1;
  while (pos < section.size()) {
    size_t end = section.find('\n', pos);
    if (end == std::string_view::npos) end = section.size();
    std::string_view l = section.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    pos = end + 1;
  }
  return lines;
}

bool LookUpInSection(std::string_view section, std::string_view key, std::string& value) {
  if (key.empty()) return false;
  std::string upperKey = UpperAscii(key);
  std::string lowerKey = LowerAscii(key);
  const std::vector<std::string_view> lines = SectionBodyLines(section);
  // A line that starts with the key is that setting's own line; one that only
  // contains it (a longer key ending in the same text) is the second choice.
  for (std::string_view l : lines) {
    if (UpperAscii(l.substr(0, std::min(l.size(), key.size()))) == upperKey) {
      FindKeyValue(l, lowerKey, value);
      return true;
    }
  }
  for (std::string_view l : lines) {
    if (UpperAscii(l).find(upperKey) != std::string::npos) {
      FindKeyValue(l, lowerKey, value);
      return true;
    }
  }
  return false;
}

void LookUpDoorValue(ConfigDocument& doc, std::string_view ownSection, std::string_view key, std::string& value) {
  // An empty key is in every line: it names nothing.
  if (key.empty()) return;
  if (!ownSection.empty()) {
    LookUpInSection(ownSection, key, value);
    return;
  }
  auto opened = doc.host.Files().Open(doc.ConfigPath, OpenMode::Read);
  if (!opened) {
    // No file yet: the value stays as it is. A file there that cannot be
    // opened is no proof that it lacks the key.
    if (opened.code() != kDosFileNotFound && opened.code() != kDosPathNotFound)
      doc.readFault = CannotRead(doc.ConfigPath, opened.code());
    return;
  }
  std::unique_ptr<DosFile>& ini = *opened;
  std::string upperKey = UpperAscii(key);
  std::string line;
  bool found = false;
  while (!found && ini->ReadLine(line)) {
    if (UpperAscii(line).find(upperKey) != std::string::npos) {
      FindKeyValue(line, LowerAscii(key), value);
      found = true;
    }
  }
  // A fault before the key is no proof that the file lacks it.
  if (Status closed = ini->Close(); !closed && !found)
    doc.readFault = CannotRead(doc.ConfigPath, closed.code());
}

void ApplyDoorValueCase(std::string_view key, std::string& value) {
  if (!key.empty() && static_cast<unsigned char>(key[0]) < 91) value = UpperAscii(value);
}

int DoorInputLimit(std::string_view description) {
  size_t at = description.find("Characters Max.");
  if (at == std::string_view::npos) return kDefaultDoorInputLimit;
  // The two characters before the blank in front of the text; fewer when it
  // stands at the very start.
  size_t from = at >= 3 ? at - 3 : 0;
  size_t to = at >= 1 ? at - 1 : 0;
  return static_cast<int>(DoorNumber(description.substr(from, to > from ? to - from : 0)));
}

template <typename Text>
BasicDoorSectionReader<Text>::BasicDoorSectionReader(Source next, std::string_view doorName)
    : next_(std::move(next)), header_(DoorHeader(doorName)) {
  // A cell without a door has no name and so no section.
  if (TrimSpaces(doorName).empty()) done_ = true;
}

template <typename Text>
bool BasicDoorSectionReader<Text>::NextSection(Text& headerLine) {
  Text line;
  // Lines of settings not taken belong to the section, not the top level.
  while (remaining_ > 0) {
    for (int k = 0; k < 3; ++k)
      if (!next_(line)) {
        done_ = true;
        remaining_ = 0;
        break;
      }
    if (remaining_ > 0) --remaining_;
  }
  while (!done_) {
    if (!next_(line) || line == "[END]") {
      done_ = true;
      break;
    }
    // The header is in capitals already: alike in any case is alike in capitals.
    if (!EqualsNoCase(line, header_)) continue;
    headerLine = line;
    Text count;
    if (!next_(count)) {
      done_ = true;
      remaining_ = 0;
      return true;
    }
    long n = DoorNumber(count);
    remaining_ = n > 0 ? n : 0;
    return true;
  }
  return false;
}

template <typename Text>
bool BasicDoorSectionReader<Text>::NextSetting(BasicDoorSetting<Text>& setting) {
  while (remaining_ > 0) {
    --remaining_;
    BasicDoorSetting<Text> s;
    if (!next_(s.key) || !next_(s.defaultValue) || !next_(s.description)) {
      done_ = true;
      remaining_ = 0;
      return false;
    }
    if (s.key.empty()) continue;
    setting = std::move(s);
    return true;
  }
  return false;
}

template class BasicDoorSectionReader<std::string>;
template class BasicDoorSectionReader<std::string_view>;

}  // namespace tarn
