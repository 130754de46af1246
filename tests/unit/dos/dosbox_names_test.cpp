// DOSBox 0.74's naming rules as tables: short names given in the order a
// directory lists its names, labels, the reading of a DOS path, the wildcard
// match and names on a CD. The differential tests hold them against DOSBox.
#include "dos/dosbox_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/table_case.h"

namespace tarn {
namespace {

using test::ForEachCase;

// Joins names with single blanks so a whole list compares as one string. An empty list gives an
// empty string.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// Numbers depend on the order of arrival and are counted per cut stem, not per extension:
// filelists.txt takes FILELI~1 and FILELISTS.TXT.BAK then takes FILELI~2, though the extensions
// differ. At the tenth alias "~10" needs three of the eight characters, so the stem shrinks from
// LONGFI to LONGF.
TEST(DosboxNames, ShortNamesInTheOrderTheHostListsThem) {
  struct Case {
    const char* name;
    std::vector<std::string> host;  // in readdir order
    std::string shortNames;         // the same order
  } cases[] = {
      {"8.3 names are their own, upper-cased", {".", "..", "readme.txt", "Data", "A.B"}, ". .. README.TXT DATA A.B"},
      {"long stems and extensions cut, numbered by stem",
       {"LongDirectoryName", "longdirectoryname2", "filelists.txt", "FILELISTS.TXT.BAK"},
       "LONGDI~1 LONGDI~2 FILELI~1.TXT FILELI~2.BAK"},
      {"blanks dropped and aliased", {"a b.txt", "ab.txt"}, "AB~1.TXT AB.TXT"},
      {"a leading dot before a long extension goes", {".hidden", ".profile.d"}, "HIDDEN~1 PROFIL~1.D"},
      {"the second of a case pair is aliased, the first keeps the name", {"tarnvik", "Tarnvik", "TARNVIK"},
       "TARNVIK TARNVI~1 TARNVI~2"},
      {"the tenth alias shortens the stem", {"longfilename1", "longfilename2", "longfilename3", "longfilename4",
                                             "longfilename5", "longfilename6", "longfilename7", "longfilename8",
                                             "longfilename9", "longfilename10", "longfilename11"},
       "LONGFI~1 LONGFI~2 LONGFI~3 LONGFI~4 LONGFI~5 LONGFI~6 LONGFI~7 LONGFI~8 LONGFI~9 LONGF~10 LONGF~11"},
      {"several dots: the last extension, four characters at most", {"multi.dot.name.txt", "a.b.c"},
       "MULTI~1.TXT A.B.C"},
      {"a trailing dot is no extension", {"name."}, "NAME"},
      // Only aliases count for the next number: DOSBox then gives a name twice.
      {"an alias can repeat a name the directory holds", {"LONGDI~1", "LongDirectory"}, "LONGDI~1 LONGDI~1"},
  };
  ForEachCase(
      cases, [](const Case& c) { return c.name; },
      [](const Case& c) {
        ShortNames names;
        // The names go in exactly in the listed order; sorting them first would change which one
        // of a case pair keeps its name and which gets the alias. The flag says whether the entry
        // is a directory.
        for (const auto& h : c.host) names.Add(h, false);
        std::vector<std::string> got;
        for (const auto& h : c.host) got.push_back(names.OfHost(h)->name);
        EXPECT_EQ(Join(got), c.shortNames);
        for (const auto& h : c.host) {
          const std::string& name = names.OfHost(h)->name;
          const ShortNames::Entry* e = names.Find(name);
          ASSERT_TRUE(e) << h;
          // When two host names share one short name, as in the LONGDI~1 case, a lookup can lead
          // to just one of them. For such a pair it is enough that the name is found.
          if (std::count(got.begin(), got.end(), name) == 1) {
            EXPECT_EQ(e->host, h);  // every name DOS sees once reaches its own file
          }
        }
      });
}

// The entries are added out of order on purpose: the listing must put "." and ".." first, then the
// other directories, then the files, each group by name.
TEST(DosboxNames, ListingPutsDirectoriesFirstAndFindsByShortNameOnly) {
  ShortNames names;
  // The type is spelled out because a range-for cannot deduce one from nested braces.
  for (auto [n, dir] : std::initializer_list<std::pair<const char*, bool>>{
           {"zeta.txt", false}, {"..", true}, {"Beta", true}, {".", true}, {"alpha.txt", false}, {"LongName", true}})
    names.Add(n, dir);
  std::vector<std::string> order;
  for (const auto* e : names.Listing()) order.push_back(e->name);
  EXPECT_EQ(Join(order), ". .. BETA LONGNAME ALPHA.TXT ZETA.TXT");
  EXPECT_EQ(names.Find("ZETA.TXT")->host, "zeta.txt");
  EXPECT_EQ(names.Find("ZETA.TXT.")->host, "zeta.txt");  // a trailing dot is ignored
  EXPECT_EQ(names.Find("zeta.txt"), nullptr);            // DOS hands over upper case
  EXPECT_EQ(names.Find("LONGNA~1"), nullptr);            // eight characters need no alias
}

// On a CD the case is kept and a dot follows the eighth character, even with nothing behind it:
// NightOwl becomes "NightOwl.". Elsewhere the label is upper-cased and a dot at its end goes. Both
// cut ABCDEFGHIJ.K to ABCDEFGH.IJ.
TEST(DosboxNames, Labels) {
  struct Case {
    const char* given;
    bool cdrom;
    const char* label;
  } cases[] = {
      {"nightowl", false, "NIGHTOWL"},   {"NightOwl", true, "NightOwl."}, {"ABCDEFGHIJ.K", false, "ABCDEFGH.IJ"},
      {"ABCDEFGHIJ.K", true, "ABCDEFGH.IJ"}, {"SHAREWARE95", true, "SHAREWAR.E95"}, {"ROM1", true, "ROM1"},
      {"C_DRIVE", false, "C_DRIVE"},     {"a.b", false, "A.B"},           {"abcdefgh.", false, "ABCDEFGH"},
      {"", true, ""},
  };
  ForEachCase(
      cases, [](const Case& c) { return std::string(c.given) + (c.cdrom ? " on a CD" : ""); },
      [](const Case& c) { EXPECT_EQ(DosboxLabel(c.given, c.cdrom), c.label); });
  // The way back from a directory entry's name to the label: the dot comes out again, so
  // SHAREWARE95 survives the trip through SHAREWAR.E95.
  EXPECT_EQ(LabelOfEntryName("NightOwl."), "NightOwl");
  EXPECT_EQ(LabelOfEntryName("SHAREWAR.E95"), "SHAREWARE95");
}

// Long parts are simply cut to eight and three, with no alias: filelists.text becomes
// FILELIST.TEX. Three dots climb two levels, so "...\X" from \A\B is \X, and climbing beyond the
// root stays there. A second dot in a name is error 2 in the last part, but error 3 when more path
// follows.
TEST(DosboxNames, DosPathsAsDosboxReadsThem) {
  struct Case {
    std::string path;
    // The directory a path without a leading slash starts from; a leading slash of either kind
    // makes it irrelevant, as X in the first case shows.
    std::vector<std::string> current;
    std::string comps;  // or "error N"
  } cases[] = {
      {"\\TARNVIK\\TARNVIK.INI", {"X"}, "TARNVIK TARNVIK.INI"},
      {"tarnvik.ini", {"TARNVIK"}, "TARNVIK TARNVIK.INI"},
      {"/TarnvikDoors/filelists.text", {}, "TARNVIKD FILELIST.TEX"},
      {"\\A B\\C D.TXT", {}, "AB CD.TXT"},
      {"\\A\\B\\..\\C\\.\\D", {}, "A C D"},
      {"...\\X", {"A", "B"}, "X"},
      {"..\\..\\..\\X", {"A"}, "X"},
      {"\\LONGDI~1\\", {}, "LONGDI~1"},
      {"\\A.B.C", {}, "error 2"},
      {"\\A.B.C\\D", {}, "error 3"},
      {"\\X,Y.TXT", {}, "error 3"},
      {"\\" + std::string(79, 'A'), {}, "error 3"},
  };
  // Cut to 40 characters so that the path of 80 does not swamp the case's name.
  ForEachCase(
      cases, [](const Case& c) { return c.path.substr(0, 40); },
      [](const Case& c) {
        int error = 0;
        auto got = DosboxPathComponents(c.path, c.current, &error);
        // The error number is looked at only when no components came back.
        EXPECT_EQ(got ? Join(*got) : "error " + std::to_string(error), c.comps);
      });
}

// Name and pattern are each split at their last dot and both halves must match. "*" has an empty
// extension, so it takes DATA but not README.TXT, and "A.B.*" compares the stem A.B as a whole. An
// extension must match to its end: "*.T" does not take TXT.
TEST(DosboxNames, WildcardsSplitAtTheLastDot) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"README.TXT", "*.*", true}, {"README.TXT", "*", false}, {"DATA", "*", true},     {".", "*", true},
      {"..", "*", true},           {"..", "*.*", true},      {"R.TXT", "R?.*", true}, {"A.B.C", "A.B.*", true},
      {"NightOwl.", "*.*", true},  {"", "*.*", true},        {"LONGFI~1.TXT", "LONGFI~?.TXT", true},
      {"README.TXT", "*.T", false},
  };
  ForEachCase(
      cases, [](const Case& c) { return std::string(c.name) + " ~ " + c.pattern; },
      [](const Case& c) { EXPECT_EQ(DosboxWildMatch(c.name, c.pattern), c.match); });
}

TEST(DosboxNames, CdNamesAndNamesDosCanType) {
  // Extensions that do not overlap where they move: the C library's copy
  // is exact there (DOSBox's strcpy onto its own bytes is only measured).
  EXPECT_EQ(DosboxIsoName("LONGFILENAME.TEXT;1", false), "LONGFILE.TEX");
  // The stem is cut to eight, the extension stays and the version after the semicolon goes.
  EXPECT_EQ(DosboxIsoName("ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT;1", false), "ABCDEFGH.TXT");
  // With more than one dot there is no cut to eight and three; the name ends after twelve
  // characters.
  EXPECT_EQ(DosboxIsoName("MULTI.DOT.NAME.TXT", false), "MULTI.DOT.NA");
  EXPECT_EQ(DosboxIsoName("NOEXT.;1", false), "NOEXT");
  // With the flag set, the name is cut to twelve characters as well, with no limit of eight on the
  // stem.
  EXPECT_EQ(DosboxIsoName("SUBDIRECTORY_NAME", true), "SUBDIRECTORY");
  // A typable name is already upper case and fits eight and three. A comma or a second dot rules a
  // name out, in line with the errors DosboxPathComponents gives for X,Y.TXT and A.B.C.
  for (const char* ok : {"TARNVIK.INI", "LONGDI~1", "A", "$X.{}"}) EXPECT_TRUE(DosboxTypable(ok)) << ok;
  for (const char* no : {"X,Y.TXT", "A.B.C", "TOOLONGNAME", "lower", ".", "..", "A*"})
    EXPECT_FALSE(DosboxTypable(no)) << no;
}

}  // namespace
}  // namespace tarn
