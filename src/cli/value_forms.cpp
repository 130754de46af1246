/*
 * Tests single configuration values and words the complaint when one does not fit. Number ranges,
 * value lists and lengths go through the shared helpers RangeForm, OneOf and LengthForm, while the
 * remaining forms test the characters themselves. Lists come from the screens' tables and are
 * built at the first call, then kept, so a changed table changes both the test and the message
 * that lists the choices.
 */
#include "cli/value_forms.h"

#include <algorithm>
#include <array>
#include <vector>

#include "config/config_keys.h"
#include "console/text.h"
#include "dos/dos_names.h"
#include "screens/cdroms.h"
#include "screens/node_fields.h"

namespace tarn {

namespace {

// Adds no quote marks; it gives an empty value a visible name, so the message reads "empty is not
// 1-4".
std::string Quoted(std::string_view v) { return v.empty() ? std::string("empty") : std::string(v); }

// An empty value does not count as digits, so RangeForm may look at v[0] after this test.
bool AllDigits(std::string_view v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number lo..hi written without sign, blanks or leading zeros.
std::string RangeForm(std::string_view v, int lo, int hi) {
  std::string range = std::to_string(lo) + "-" + std::to_string(hi);
  // The limit of two digits keeps stoi from overflowing and means hi can be at most 99. For 1-15,
  // "04" and "100" are refused here, while "16" passes and fails the comparison below.
  if (!AllDigits(v) || v.size() > 2 || v[0] == '0') return Quoted(v) + " is not " + range;
  int n = std::stoi(std::string(v));
  return n >= lo && n <= hi ? std::string() : Quoted(v) + " is not " + range;
}

// One of the values a screen steps through, as that screen stores them.
std::string OneOf(std::string_view v, const std::vector<std::string>& list, std::string_view what) {
  // The comparison is exact, so case and stray spaces count.
  for (const std::string& s : list)
    if (v == s) return {};
  std::string all;
  for (const std::string& s : list) all += (all.empty() ? "" : ", ") + s;
  return Quoted(v) + " is not " + std::string(what) + " (" + all + ")";
}

}  // namespace

std::string ComPortForm(std::string_view v) { return RangeForm(v, 1, 4); }
std::string IrqForm(std::string_view v) { return RangeForm(v, 1, 15); }

std::string BaseForm(std::string_view v) {
  bool ok = v.size() == 4 && std::all_of(v.begin(), v.end(), [](char c) {
              return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
            });
  return ok ? std::string() : Quoted(v) + " is not four hexadecimal digits";
}

std::string BaudForm(std::string_view v) {
  static const std::vector<std::string> kRates = [] {
    std::vector<std::string> l;
    // The table's entries are trimmed here because the value is compared without padding.
    for (const char* r : kBaudRates) l.emplace_back(TrimSpaces(r));
    return l;
  }();
  return OneOf(v, kRates, "a baud rate");
}

std::string LockForm(std::string_view v) {
  static const std::vector<std::string> kLocks(kPortLocks.begin(), kPortLocks.end());
  return OneOf(v, kLocks, "a port lock");
}

std::string BbsTypeForm(std::string_view v) {
  static const std::vector<std::string> kTypes = [] {
    std::vector<std::string> l;
    for (const BbsType& t : kBbsTypes) l.emplace_back(t.code);
    return l;
  }();
  return OneOf(v, kTypes, "a BBS type");
}

// A supported name anywhere in the value is enough, in either case, so a full path such as
// "C:\BBS\door.sys" passes.
std::string DropFileForm(std::string_view v) {
  std::string upper = UpperAscii(v);
  for (std::string_view d : kDropFiles)
    if (upper.find(d) != std::string::npos) return {};
  return Quoted(v) + " is not a supported drop file (DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, SFDOORS.DAT, CALLINFO.BBS)";
}

std::string MenuLetterForm(std::string_view v) {
  // No letter at all is allowed. The message at the end can therefore use v directly, without
  // Quoted.
  if (v.empty()) return {};
  if (v.size() == 1 && StoresChar(RuleOf(&ProtocolEntry::menuLetter), static_cast<unsigned char>(v[0]))) return {};
  return std::string(v) + " is not one character 1-9, A-Z or one of [\\]^_`";
}

// Digits alone are asked for: leading zeros pass and no upper limit is set.
std::string LevelForm(std::string_view v) {
  return AllDigits(v) ? std::string() : Quoted(v) + " is not a number";
}

std::string DriveForm(std::string_view v) {
  // The writer's mark of a record without a drive, or what the drive field stores.
  const FieldRule& drive = RuleOf(&CdromEntry::driveLetter);
  // OFFLINE is matched in capitals exactly; a single character is left to the drive field's own
  // rule.
  if (v == "OFFLINE" || (v.size() == 1 && StoresChar(drive, static_cast<unsigned char>(v[0])))) return {};
  return Quoted(v) + " is not a drive letter A-Z or OFFLINE";
}

std::string DiskTypeForm(std::string_view v) {
  static const std::vector<std::string> kTypes = [] {
    std::vector<std::string> l;
    for (const DiskType& t : kDiskTypes)
      if (t.letter) l.emplace_back(1, t.letter);
    return l;
  }();
  return OneOf(v, kTypes, "a disk type");
}

std::string ControlName(unsigned char b) {
  switch (b) {
    case 0: return "NUL (0)";
    case 9: return "TAB (9)";
    case 26: return "Ctrl-Z (26)";
    case 27: return "ESC (27)";
    case 127: return "DEL (127)";
    // Control characters lie 64 below the letters they are typed with, so 1 gives "Ctrl-A (1)".
    // This holds for b below 32, the range ControlForm passes besides 127.
    default: return "Ctrl-" + std::string(1, static_cast<char>('@' + b)) + " (" + std::to_string(b) + ")";
  }
}

std::string ControlForm(std::string_view v) {
  for (char c : v)
    if (unsigned char b = static_cast<unsigned char>(c); b < 32 || b == 127)
      return "holds the control character " + ControlName(b);
  return {};
}

// The rule's width becomes the limit for LengthForm; zero means no limit here, not a field that
// must be empty.
std::string WidthForm(const FieldRule& rule, std::string_view v) {
  // A value stepped through a list has the list's lengths, not a field's.
  if (rule.width == 0) return {};
  return LengthForm(v, static_cast<size_t>(rule.width));
}

// The limit itself is still allowed, and the length is counted in bytes. With limit 8, ten
// characters give "longer than 8 characters (10)".
std::string LengthForm(std::string_view v, size_t limit) {
  if (v.size() <= limit) return {};
  return "longer than " + std::to_string(limit) + " characters (" + std::to_string(v.size()) + ")";
}

}  // namespace tarn
