#include "screens/disc_label.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dos/dos_names.h"
#include "dos/dosfs.h"

namespace tarn {
namespace {

constexpr size_t kLabelMax = 11;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The drive part of a search pattern: "E:" for a letter, nothing (the current
// drive) for an empty drive text or "@", the letter before A.
std::string DrivePrefix(const std::string& drive) {
  if (drive.empty() || drive[0] == '@') return {};
  char c = drive[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return std::string(1, c) + ":";
}

}  // namespace

int FindFirstEntry(DosFs& fs, EntryRecord& entry, const std::string& pattern, int attrMask) {
  if (pattern.empty()) return kDosFileNotFound;
  // The file services never prompt: a drive failure comes back as its code.
  auto found = fs.FindAll(pattern, attrMask);
  if (!found) return found.error().code;
  if (found->empty()) return kDosNoMoreFiles;
  const DirEntry& e = found->front();
  entry.filled = true;
  entry.attr = e.attr;
  entry.time = static_cast<uint16_t>(Clamp(e.hour, 0, 23) << 11 | Clamp(e.minute, 0, 59) << 5 |
                                     Clamp(e.second, 0, 59) / 2);
  entry.date = static_cast<uint16_t>((Clamp(e.year, 1980, 2107) - 1980) << 9 |
                                     Clamp(e.month, 1, 12) << 5 | Clamp(e.day, 1, 31));
  entry.size = e.size;
  entry.name = e.name.substr(0, 12);
  return kDosOk;
}

std::string EntryName(const EntryRecord& entry) { return entry.filled ? entry.name : std::string(); }

std::string EntryDate(const EntryRecord& entry) {
  if (!entry.filled) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", (entry.date >> 5) % 16, entry.date % 32,
                1980 + (entry.date >> 9));
  return buf;
}

std::string EntryTime(const EntryRecord& entry) {
  if (!entry.filled) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", entry.time >> 11, (entry.time >> 5) % 64,
                2 * (entry.time % 32));
  return buf;
}

uint32_t EntrySize(const EntryRecord& entry) { return entry.filled ? entry.size : 0; }

int ByteSum(std::string_view text) {
  unsigned sum = 0;
  for (char c : text) sum += static_cast<unsigned char>(c);
  return static_cast<int>(sum % 256);
}

int ReadVolumeLabel(DosFs& fs, const std::string& drive, std::string& label) {
  label.clear();
  auto found = fs.FindAll(DrivePrefix(drive) + "\\*.*", kAttrVolume);
  if (!found) return found.error().code;
  for (const DirEntry& e : *found) {
    if (!(e.attr & kAttrVolume)) continue;
    // The search shows a long label as a file name, a dot after the eighth
    // character; the label itself has none.
    std::string name = e.name.size() > 8 ? e.name.substr(0, 8) + e.name.substr(9) : e.name;
    label = name.substr(0, kLabelMax);
    return kDosOk;
  }
  return kDosNoMoreFiles;
}

std::string MakeDiscLabel(DosFs& fs, const std::string& drive, const std::string& title) {
  std::string prefix = UpperAscii((title + "*******").substr(0, 7));

  // Read-only, hidden, system and directories besides plain files. Whether the
  // search found anything is not looked at: an empty record gives empty texts.
  EntryRecord entry;
  FindFirstEntry(fs, entry, DrivePrefix(drive) + "*",
                 kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory);
  std::string text = EntryName(entry) + EntryDate(entry) + EntryTime(entry) + " ";
  if (entry.filled) text += std::to_string(EntrySize(entry));
  return prefix + ":" + std::to_string(ByteSum(text));
}

std::string ReadDiscLabel(DosFs& fs, const std::string& drive, const std::string& title) {
  std::string label;
  ReadVolumeLabel(fs, drive, label);
  if (label.empty()) return MakeDiscLabel(fs, drive, title);
  return label;
}

}  // namespace tarn
