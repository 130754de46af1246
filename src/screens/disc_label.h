#pragma once
// The volume label of a CD-ROM, or the substitute label made from the disc's
// title and a checksum of its first directory entry, and the directory entry
// routines behind it. All of it sits on the DOS file services: a drive that is
// unmapped, gone or unreadable is an error code, never a prompt.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

class DosFs;

// The result area of one directory search, packed as DOS keeps it.
struct EntryRecord {
  bool filled = false;  // false until a search has found an entry
  int attr = 0;
  uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  uint32_t size = 0;
  std::string name;  // name, dot and extension; no path
};

// First entry matching pattern (drive, path, wildcard name) and attribute mask.
// Returns 0, or the DOS error (2 also for an empty pattern, 18 no more files,
// 3 a missing directory or unmapped drive, 21 a drive that is not ready).
// After a failure the record keeps what it held.
int FindFirstEntry(DosFs& fs, EntryRecord& entry, const std::string& pattern, int attrMask);

// The entry's fields as texts. A record that no search has filled gives
// empty texts and size 0.
std::string EntryName(const EntryRecord& entry);
std::string EntryDate(const EntryRecord& entry);  // "mm-dd-yyyy"
std::string EntryTime(const EntryRecord& entry);  // "hh:mm:ss", seconds even
uint32_t EntrySize(const EntryRecord& entry);

// Sum of the byte values of text, modulo 256.
int ByteSum(std::string_view text);

// The volume label of drive (its first character; empty or "@" means the
// current drive), at most 11 characters. Returns 0, or a DOS error with the
// label empty (18 when the drive has no label).
int ReadVolumeLabel(DosFs& fs, const std::string& drive, std::string& label);

// Title's first seven characters (padded with "*", upper case), a colon and
// the checksum of the first entry of the drive's current directory.
std::string MakeDiscLabel(DosFs& fs, const std::string& drive, const std::string& title);

// The volume label, or the substitute label when there is none. Never fails.
std::string ReadDiscLabel(DosFs& fs, const std::string& drive, const std::string& title);

}  // namespace tarn
