#pragma once
// Names as DOSBox 0.74 gives them to DOS programs: the short names of long
// host names under a mounted directory, names on a CD image, labels, its
// wildcard match and its reading of a DOS path. Measured against DOSBox by
// the differential tests (tests/e2e/dosbox_diff_test.cpp).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// The label DOSBox keeps for a drive and a label search returns: at most
// eight characters, a dot, three more ("ABCDEFGHIJ.K" is "ABCDEFGH.IJ");
// upper case, except on a CD, which keeps the case and, as MSCDEX does, a
// dot after a label of exactly eight characters ("NightOwl.").
std::string DosboxLabel(std::string_view given, bool cdrom);

// The label itself, from the name a label search gives: the dot after the
// eighth character dropped ("NightOwl." is "NightOwl").
std::string LabelOfEntryName(std::string_view entryName);

// DOSBox's wildcard match of a name against a search pattern: both split at
// their last dot into 8 + 3 characters, "?" one character, "*" the rest of
// its part.
bool DosboxWildMatch(std::string_view name, std::string_view pattern);

// The components of a DOS path (after its drive) as DOSBox's DOS reads
// them: letters upper-cased, blanks dropped, "/" as "\", "." skipped, ".."
// (and "...") going up from `current`, each name cut to 8 characters and
// its extension to 3. Characters DOS does not allow, a second dot, or a path
// of 80 characters or more give a DOS error (3; 2 for a second dot in the
// last component) and nullopt.
std::optional<std::vector<std::string>> DosboxPathComponents(std::string_view rest,
                                                            const std::vector<std::string>& current,
                                                            int* error);

// Whether DOS can type the name: every character one DOSBox's DOS takes in a
// path, one dot at most, 8.3 long.
bool DosboxTypable(std::string_view shortName);
// The names of a DOS path after its drive ("X:\") that DOS cannot type.
std::vector<std::string> UntypableNames(std::string_view dosPath);

// A file name on a CD image as DOSBox 0.74 shows it: the version (";1") and
// a trailing dot dropped, a name longer than eight characters has its
// extension moved up after the eighth, and the whole is cut to twelve.
std::string DosboxIsoName(std::string_view ident, bool isDir);

// The short names DOSBox gives the names in one host directory, read in the
// order the host lists them ("." and ".." included): an 8.3 name that no
// earlier name holds is its own short name, upper-cased; a longer one, one
// with blanks, a leading dot before a long extension, or a second name that
// differs only in case gets a numbered alias (LONGDI~1, LONGDI~2).
class ShortNames {
 public:
  struct Entry {
    std::string host;   // the host name
    std::string name;   // what DOS sees
    bool isDir = false;
    int number = 0;     // the alias number, 0 for none
  };

  void Add(const std::string& hostName, bool isDir);

  // The entry DOS reaches by this name (a trailing dot ignored); nullptr for none.
  const Entry* Find(std::string_view dosName) const;
  // The short name of a host name; nullptr when the directory has none by it.
  const Entry* OfHost(std::string_view hostName) const;
  // Every entry as a directory search lists it: directories first, then
  // files, each in byte order of the short name.
  std::vector<const Entry*> Listing() const;

 private:
  int Lookup(std::string_view dosName) const;
  int NextNumber(const std::string& name) const;

  std::vector<std::unique_ptr<Entry>> store_;
  std::vector<Entry*> byName_;   // every entry, in byte order of its short name
  std::vector<Entry*> aliased_;  // the numbered ones, the same order
};

// The short names of a host directory as DOSBox reads it; false when it
// cannot be read.
bool ReadShortNames(const std::string& dir, ShortNames& out);

}  // namespace tarn
