#pragma once
// DOS 8.3 names: which host names DOS could show, upper-casing, and the DOS
// wildcard rules of a directory search.
#include <string>
#include <string_view>

namespace tarn {

// ASCII upper and lower case, as DOS changes case: A-Z only, so bytes from
// 128 up (code page 437 letters) are left alone.
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// A name DOS could hold: 1-8 name characters, optionally a dot and 1-3
// extension characters, each an ASCII letter, digit or one of !#$%&'()-@^_`{}~.
// Case is ignored. "." and ".." are not names.
bool IsValid83(std::string_view name);

// Matches an 8.3 name (upper case, or "." / "..") against a search pattern
// the way DOS does: both become an 11-character name+extension form; "?"
// matches one character or the blank padding, "*" fills the rest of its part
// with "?", and a pattern without a dot has a blank extension, so "*" matches
// only names without an extension. Parts longer than 8 or 3 are cut.
bool DosWildMatch(std::string_view pattern, std::string_view name);

// The name a directory search gives a volume label: a dot after the eighth
// character ("SHAREWARE95" -> "SHAREWAR.E95").
std::string LabelEntryName(std::string_view label);

}  // namespace tarn
