// Volume labels, substitute labels and directory entries against real discs:
// ISO images made with genisoimage and plain directories, mapped as drive E.
#include "screens/disc_label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "dos/dosfs.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Local time is what the entries report; run the fixtures five hours west of
// UTC so that a conversion through UTC would show.
class LocalZone {
 public:
  LocalZone() {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", "EST5", 1);
    tzset();
  }
  ~LocalZone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class DiscLabelTest : public ::testing::Test {
 protected:
  // A directory holding the files of one disc.
  fs::path MakeTree(const std::string& name) {
    fs::path dir = host.Dir() / name;
    fs::create_directories(dir);
    return dir;
  }
  void AddFile(const fs::path& dir, const std::string& name, const std::string& bytes,
               const std::string& stamp) {
    host.WriteFile(fs::relative(dir / name, host.Dir()).string(), bytes);
    ASSERT_EQ(Shell("touch -d '" + stamp + "' " + Quote(dir / name)), 0);
  }
  fs::path MakeIso(const fs::path& tree, const std::string& label) {
    fs::path iso = host.Dir() / (tree.filename().string() + ".iso");
    std::string cmd = "genisoimage -quiet -V '" + label + "' -o " + Quote(iso) + " " + Quote(tree);
    EXPECT_EQ(Shell(cmd), 0) << cmd;
    return iso;
  }
  DosFs& MapE(const fs::path& target) {
    host.env["TARNVIK_DRIVE_E"] = target.string();
    host.ResetFiles();
    return host.Files();
  }

  LocalZone zone;
  ScriptedHost host;
};

TEST(DirectoryEntry, PackedFieldsFormatAsDosShowsThem) {
  EntryRecord e;
  e.filled = true;
  e.name = "DATA";
  e.date = static_cast<uint16_t>((1993 - 1980) << 9 | 12 << 5 | 31);
  e.time = static_cast<uint16_t>(23 << 11 | 59 << 5 | 29);
  e.size = 4000000000u;
  EXPECT_EQ(EntryName(e), "DATA");
  EXPECT_EQ(EntryDate(e), "12-31-1993");
  EXPECT_EQ(EntryTime(e), "23:59:58");
  EXPECT_EQ(EntrySize(e), 4000000000u);

  e.date = static_cast<uint16_t>(0 << 9 | 1 << 5 | 2);
  e.time = static_cast<uint16_t>(7 << 11 | 5 << 5 | 0);
  EXPECT_EQ(EntryDate(e), "01-02-1980");
  EXPECT_EQ(EntryTime(e), "07:05:00");
}

TEST(DirectoryEntry, UnfilledRecordGivesEmptyFields) {
  EntryRecord e;
  EXPECT_EQ(EntryName(e), "");
  EXPECT_EQ(EntryDate(e), "");
  EXPECT_EQ(EntryTime(e), "");
  EXPECT_EQ(EntrySize(e), 0u);
}

TEST(DirectoryEntry, ByteSumIsModulo256) {
  struct Case {
    std::string text;
    int sum;
  } cases[] = {
      {"", 0},
      {"DATA12-31-199323:59:58 0", 21},  // bytes add up to 1301
      {std::string("\xff\x01", 2), 0},
      {" ", 32},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteSum(c.text), c.sum) << c.text;
}

TEST_F(DiscLabelTest, WorkedExampleGivesNightOwlLabel) {
  fs::path tree = MakeTree("nightowl");
  AddFile(tree, "DATA", "", "1993-12-31 23:59:58");
  DosFs& dos = MapE(tree);
  EXPECT_EQ(MakeDiscLabel(dos, "E", "Night Owl 12"), "NIGHT O:21");
  // A plain directory has no label: the substitute is what a record gets.
  std::string label = "stale";
  EXPECT_NE(ReadVolumeLabel(dos, "E", label), 0);
  EXPECT_EQ(label, "");
  EXPECT_EQ(ReadDiscLabel(dos, "E", "Night Owl 12"), "NIGHT O:21");
}

TEST_F(DiscLabelTest, OddSecondsShowTheEvenSecondBelow) {
  fs::path tree = MakeTree("odd");
  AddFile(tree, "DATA", "", "1993-12-31 23:59:59");
  DosFs& dos = MapE(tree);
  EntryRecord e;
  ASSERT_EQ(FindFirstEntry(dos, e, "E:*", 23), 0);
  EXPECT_EQ(EntryDate(e), "12-31-1993");
  EXPECT_EQ(EntryTime(e), "23:59:58");
  EXPECT_EQ(MakeDiscLabel(dos, "E", "Night Owl 12"), "NIGHT O:21");
}

TEST_F(DiscLabelTest, FirstEntryFollowsPatternMaskAndNameOrder) {
  fs::path tree = MakeTree("tree");
  AddFile(tree, "ZED", "12345", "2001-02-03 04:05:06");
  AddFile(tree, "A.TXT", "x", "2001-02-03 04:05:06");
  fs::create_directories(tree / "BIN");
  ASSERT_EQ(Shell("touch -d '1999-07-08 09:10:12' " + Quote(tree / "BIN")), 0);
  DosFs& dos = MapE(tree);

  EntryRecord e;
  // Directories are in mask 23; a pattern without extension skips A.TXT.
  ASSERT_EQ(FindFirstEntry(dos, e, "E:*", 23), 0);
  EXPECT_EQ(EntryName(e), "BIN");
  EXPECT_EQ(EntryDate(e), "07-08-1999");
  EXPECT_EQ(EntryTime(e), "09:10:12");
  // Without the directory bit the first plain file without extension.
  ASSERT_EQ(FindFirstEntry(dos, e, "E:*", 0), 0);
  EXPECT_EQ(EntryName(e), "ZED");
  EXPECT_EQ(EntrySize(e), 5u);
  EXPECT_EQ(EntryDate(e), "02-03-2001");
  EXPECT_EQ(EntryTime(e), "04:05:06");
  ASSERT_EQ(FindFirstEntry(dos, e, "E:\\*.*", 0), 0);
  EXPECT_EQ(EntryName(e), "A.TXT");

  // The substitute is made from the same first entry every time.
  std::string text = "BIN07-08-199909:10:12 0";
  EXPECT_EQ(MakeDiscLabel(dos, "E", "abc"), "ABC****:" + std::to_string(ByteSum(text)));
  EXPECT_EQ(MakeDiscLabel(dos, "E", "abc"), MakeDiscLabel(dos, "E", "abc"));
}

TEST_F(DiscLabelTest, IsoImageLabelsAndSubstitute) {
  struct Case {
    const char* label;
    const char* expected;  // what ReadDiscLabel gives for title "ABC"
  } cases[] = {
      {"SHAREWARE95", "SHAREWARE95"},
      {"ROM1", "ROM1"},
      {"", "ABC****:21"},  // DATA, 12-31-1993 23:59:58, size 0
  };
  fs::path tree = MakeTree("disc");
  AddFile(tree, "DATA", "", "1993-12-31 23:59:58");
  AddFile(tree, "README.TXT", "hello", "1995-06-07 08:09:10");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::path iso = MakeIso(tree, c.label);
    DosFs& dos = MapE(iso);
    EXPECT_EQ(ReadDiscLabel(dos, "E", "ABC"), c.expected);
    std::string label;
    int err = ReadVolumeLabel(dos, "E", label);
    EXPECT_EQ(label, *c.label ? c.label : "");
    EXPECT_EQ(err == 0, *c.label != 0);

    EntryRecord e;
    ASSERT_EQ(FindFirstEntry(dos, e, "E:*", 23), 0);
    EXPECT_EQ(EntryName(e), "DATA");
    EXPECT_EQ(EntryDate(e), "12-31-1993");
    EXPECT_EQ(EntryTime(e), "23:59:58");
    EXPECT_EQ(EntrySize(e), 0u);
    fs::remove(iso);
  }
}

// A disc records its times with a zone offset; DOS reads the date and time
// as recorded, so one image gives one label in every host time zone.
TEST_F(DiscLabelTest, ImageTimesReadTheSameInEveryTimeZone) {
  fs::path tree = MakeTree("nightowl");
  AddFile(tree, "DATA", "", "1993-12-31 23:59:58");  // recorded in the fixture's zone, UTC-5
  fs::path iso = MakeIso(tree, "");
  const char* zones[] = {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0", "NPT-5:45", "HST10"};
  for (const char* tz : zones) {
    SCOPED_TRACE(tz);
    setenv("TZ", tz, 1);
    tzset();
    DosFs& dos = MapE(iso);
    EntryRecord e;
    ASSERT_EQ(FindFirstEntry(dos, e, "E:*", 23), 0);
    EXPECT_EQ(EntryDate(e), "12-31-1993");
    EXPECT_EQ(EntryTime(e), "23:59:58");
    EXPECT_EQ(MakeDiscLabel(dos, "E", "Night Owl 12"), "NIGHT O:21");
  }
}

TEST_F(DiscLabelTest, MissingDrivesAreErrorsAndGiveEmptyEntrySubstitute) {
  struct Case {
    const char* what;
    const char* mapTo;  // nullptr: E stays unmapped
    const char* drive;
    int minError;
  } cases[] = {
      {"unmapped drive", nullptr, "E", 3},
      {"OFFLINE reads drive O", nullptr, "OFFLINE", 3},
      {"image gone", "/nonexistent/tarnset/disc.iso", "E", 19},
      {"directory gone", "/nonexistent/tarnset/cdrom", "E", 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.mapTo)
      host.env["TARNVIK_DRIVE_E"] = c.mapTo;
    else
      host.env.erase("TARNVIK_DRIVE_E");
    host.ResetFiles();
    DosFs& dos = host.Files();

    std::string label = "stale";
    int err = ReadVolumeLabel(dos, c.drive, label);
    EXPECT_GE(err, c.minError);
    EXPECT_EQ(label, "");

    EntryRecord e;
    e.filled = true;
    e.name = "KEPT";
    EXPECT_GE(FindFirstEntry(dos, e, std::string(1, c.drive[0]) + ":*", 23), c.minError);
    EXPECT_EQ(EntryName(e), "KEPT");  // a failed search leaves the record alone

    // No entry: empty name, date, time and size, so the text is one space.
    EXPECT_EQ(ReadDiscLabel(dos, c.drive, "Night Owl 12"), "NIGHT O:32");
    EXPECT_EQ(MakeDiscLabel(dos, c.drive, ""), "*******:32");
  }
}

TEST_F(DiscLabelTest, EmptyPatternIsFileNotFound) {
  EntryRecord e;
  EXPECT_EQ(FindFirstEntry(host.Files(), e, "", 23), 2);
  EXPECT_FALSE(e.filled);
}

TEST_F(DiscLabelTest, EmptyDriveReadsTheCurrentDrive) {
  host.WriteFile("DATA", "");
  ASSERT_EQ(Shell("touch -d '1993-12-31 23:59:58' " + Quote(host.Dir() / "DATA")), 0);
  DosFs& dos = host.Files();
  ASSERT_EQ(dos.CurrentDrive(), 'C');
  EXPECT_EQ(ReadDiscLabel(dos, "", "Night Owl 12"), "NIGHT O:21");
  EXPECT_EQ(ReadDiscLabel(dos, "@", "Night Owl 12"), "NIGHT O:21");
}

}  // namespace
}  // namespace tarn
