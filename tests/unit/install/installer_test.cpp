// The AUTOEXEC.BAT installer on the scripted host: a temporary folder is
// drive C and the program runs in C:\TARNVIK unless a case says otherwise.
#include "install/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dos/dosfs.h"
#include "pc/pc.h"
#include "support/probe_host.h"
#include "support/save_steps.h"
#include "support/screen.h"
#include "support/scripted_host.h"
#include "support/table_case.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The line expected when the program runs in C:\TARNVIK, the default of the fixture below.
const std::string kSet = "SET TARNVIK=C:\\TARNVIK\\TARNVIK.INI";

// One machine per installation. Files, environment and answers must be in place before Play, which
// runs the installer to its end. The host is declared before the Pc because members are built in
// that order and the Pc needs it.
struct Installer {
  test::ProbeHost host;
  tarn::Pc pc{host};

  explicit Installer(const std::string& workDir = "TARNVIK") {
    host.timeLimit = 120;
    host.workDir = workDir;
    // Creates parents as well, so a nested directory such as BBS/TARNVIK works. An empty name
    // leaves the program in the root of drive C.
    if (!workDir.empty()) fs::create_directories(host.Dir() / workDir);
  }
  // The exit status, or nullopt when the installer returned.
  std::optional<int> Play() {
    // The installer ends the program by throwing ProgramExit; in these tests the status is 0 when
    // the reboot is asked for and 1 when the user quits or no drive fits.
    try {
      InstallIntoAutoexec(pc);
    } catch (const ProgramExit& e) {
      return e.status;
    }
    return std::nullopt;
  }
  std::string Screen() const { return test::Dump(pc.con); }
};

// --- what becomes of the file -----------------------------------------------------------

struct FileCase {
  const char* name;
  // A nullptr here stands for a file with the long PATH, which the test puts together itself
  // because kLong is no literal.
  const char* before;
  // The drive letter comes first; the long PATH rows add the answer to the question whether to
  // change it.
  const char* answers;  // typed at the prompts
  const char* after;
};

// 143 characters, so the statement is over the 128 bytes the question speaks of even before the
// new entry is added.
const std::string kLong = "C:\\" + std::string(140, 'X');

// The SET line becomes line two, or the only line of an empty file. A PATH line is recognised in
// any case but must start in the first column and hold a list; it is then rewritten as "PATH = "
// with the new entry in front. An entry counts as present only with its semicolon, so
// "C:\DOS;C:\TARNVIK" gets it a second time. Other lines keep their text, but bare line feeds and
// a missing last line end come out as CR LF.
const FileCase kFileCases[] = {
    {"PathLineGetsTheEntryAndSetGoesOnLineTwo", "ECHO OFF\r\nPATH = C:\\DOS\r\n", "C\r",
     "ECHO OFF\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH = C:\\TARNVIK;C:\\DOS\r\n"},
    {"FirstLinePathWithoutBlanksOrLastLineEnd", "PATH=C:\\DOS;C:\\UTIL", "c\r",
     "PATH = C:\\TARNVIK;C:\\DOS;C:\\UTIL\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\n"},
    {"EntryAlreadyThereInAnyCase", "@ECHO OFF\nPATH c:\\tarnvik;C:\\DOS\n", "C\r",
     "@ECHO OFF\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH c:\\tarnvik;C:\\DOS\r\n"},
    {"EntryWithoutSemicolonIsAddedAgain", "REM\r\nPATH = C:\\DOS;C:\\TARNVIK\r\n", "C\r",
     "REM\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH = C:\\TARNVIK;C:\\DOS;C:\\TARNVIK\r\n"},
    {"SetPathIsNoPathLine", "REM\r\nSET PATH=C:\\DOS\r\n", "C\r",
     "REM\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nSET PATH=C:\\DOS\r\n"},
    {"LowerCaseSetTarnvikDoesNotCount", "set tarnvik=D:\\OLD\\TARNVIK.INI\r\n", "C\r",
     "set tarnvik=D:\\OLD\\TARNVIK.INI\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\n"},
    {"LowerCasePathKeywordStillCounts", "REM\r\npath=c:\\dos\r\n", "C\r",
     "REM\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH = C:\\TARNVIK;c:\\dos\r\n"},
    {"EveryOtherLineKeptIncludingBlankOnes", "REM one\r\n\r\n  PATH=C:\\DOS\r\nREM ~`@\\\\\r\n", "C\r",
     "REM one\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\n\r\n  PATH=C:\\DOS\r\nREM ~`@\\\\\r\n"},
    {"EmptyFileGetsTheSetLineAlone", "", "C\r", "SET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\n"},
    {"PathchkIsAnotherCommand", "PATHCHK C:\\DOS\r\nPATH C:\\DOS\r\n", "C\r",
     "PATHCHK C:\\DOS\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH = C:\\TARNVIK;C:\\DOS\r\n"},
    {"BarePathOnlyShowsThePath", "REM\r\nPATH\r\npath = \r\nPATH;\r\n", "C\r",
     "REM\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH\r\npath = \r\nPATH;\r\n"},
    {"PathThenSemicolonOrTab", "PATH;C:\\DOS\r\nPATH\tC:\\UTIL\r\n", "C\r",
     "PATH = C:\\TARNVIK;C:\\DOS\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH = C:\\TARNVIK;C:\\UTIL\r\n"},
    {"LongPathAnsweredNoStaysAsItWas", nullptr, "C\rN\r", nullptr},
    {"LongPathAnsweredYesIsChanged", nullptr, "C\ry\r", nullptr},
};

// Test lines name the case, not the bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class InstallerFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(InstallerFiles, Rewrite) {
  const FileCase& c = GetParam();
  // The long PATH is line two here, so the SET line has to push it down to line three.
  std::string before = c.before ? c.before : "REM\r\nPATH=" + kLong + "\r\n";
  std::string after;
  // Without a given result the row's name decides: one containing "No" expects the PATH line
  // unchanged, any other the rewritten one. Keep this in mind when renaming rows. The SET line is
  // written in both cases, since the question is about PATH alone.
  if (c.after)
    after = c.after;
  else if (std::string(c.name).find("No") != std::string::npos)
    after = "REM\r\n" + kSet + "\r\nPATH=" + kLong + "\r\n";
  else
    after = "REM\r\n" + kSet + "\r\nPATH = C:\\TARNVIK;" + kLong + "\r\n";

  Installer in;
  in.host.WriteFile("AUTOEXEC.BAT", before);
  in.host.Type(c.answers);
  EXPECT_EQ(in.Play(), 0);
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), after);
  // The backup is the old file byte for byte, with its own line ends, even where the new file's
  // were changed to CR LF.
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.TVK"), before);
  EXPECT_FALSE(in.host.FileExists("AUTOEXEC.TMP"));
  const Console& con = in.pc.con;
  EXPECT_EQ(con.Text(9, 1, 50), "                             AUTOEXEC.BAT updated.") << in.Screen();
  EXPECT_EQ(con.Text(11, 1, 69), "      A copy of your old AUTOEXEC.BAT has been copied to AUTOEXEC.TVK");
  EXPECT_EQ(con.Text(12, 9, 64), "Please REBOOT Your Computer, Then Run TARNSET.EXE to Continue...");
}

INSTANTIATE_TEST_SUITE_P(Table, InstallerFiles, ::testing::ValuesIn(kFileCases),
                         tarn::test::CaseName());

// --- the screens ----------------------------------------------------------------------------

TEST(Installer, ReturnsAtOnceWhenTarnvikIsSet) {
  // With TARNVIK in the environment there is nothing to install: the call returns normally instead
  // of exiting, and no file is made.
  Installer in;
  in.host.env["TARNVIK"] = "C:\\TARNVIK\\TARNVIK.INI";
  // Set to 0 first so that the change to 1 can be seen; this happens even on the early return.
  in.pc.ColorMode = 0;
  // Text that would be gone if the early return had cleared the screen.
  in.pc.con.Write("KEEP");
  EXPECT_EQ(in.Play(), std::nullopt);
  EXPECT_EQ(in.pc.ColorMode, 1);
  EXPECT_EQ(in.pc.con.Text(1, 1, 4), "KEEP");
  EXPECT_FALSE(in.host.FileExists("AUTOEXEC.TVK"));
}

TEST(Installer, AnEmptyTarnvikCountsAsMissing) {
  Installer in;
  // A variable that exists but is empty must lead to the full installation, not to the early
  // return.
  in.host.env["TARNVIK"] = "";
  in.host.WriteFile("AUTOEXEC.BAT", "REM\r\n");
  in.host.Type("C\r");
  EXPECT_EQ(in.Play(), 0);
  EXPECT_NE(in.host.ReadFile("AUTOEXEC.BAT").find(kSet), std::string::npos);
}

TEST(Installer, FirstScreenShowsTheSetLineAndAsksForTheDrive) {
  Installer in;
  in.host.WriteFile("AUTOEXEC.BAT", "REM\r\n");
  std::optional<Console> shot;
  // Keeps a copy of the screen from the moment this text is on it. The C at the end makes it wait
  // until the typed letter is echoed, and the lower case c typed below shows that it is echoed in
  // upper case.
  in.host.SnapWhen("is located : C", &shot);
  // The pause holds Enter back, so the prompt with its letter is on the screen long enough to be
  // copied before the installer moves on.
  in.host.Type("c").After(0.1).Key(13, 28);
  EXPECT_EQ(in.Play(), 0);
  ASSERT_TRUE(shot);
  const Console& c = *shot;
  EXPECT_EQ(test::RowText(c, 1).substr(0, 41), "I need to modify your AUTOEXEC.BAT file. ");
  EXPECT_EQ(c.At(1, 1).attr, MakeAttr(15, 0));
  EXPECT_TRUE(test::AttrRun(c, 1, 23, 12, MakeAttr(14, 0)));  // AUTOEXEC.BAT
  EXPECT_EQ(test::RowText(c, 2), std::string(80, ' '));
  EXPECT_EQ(c.Text(3, 1, 46), "A new SET command will be written to line two:");
  // The line is 34 characters long; the 35th cell shows that nothing follows it.
  EXPECT_EQ(c.Text(5, 1, 35), kSet + " ");
  EXPECT_TRUE(test::AttrRun(c, 5, 1, 34, MakeAttr(11, 0)));
  EXPECT_EQ(c.Text(7, 1, 71), "The path to the TARNVIK directory will be added to your PATH statement.");
  EXPECT_EQ(c.Text(9, 1, 60), "Please enter drive letter where AUTOEXEC.BAT is located : C ");
  // The prompt fills 58 columns, which puts the typed letter in column 59.
  EXPECT_EQ(c.At(9, 59).attr, MakeAttr(14, 4));  // typed in the edit colour
}

// The root directory is "C:\" and already ends in a backslash. The SET line still adds its own
// before TARNVIK.INI, giving two, while the PATH entry is the directory as it is.
TEST(Installer, FromTheRootTheSetLineDoublesTheBackslash) {
  Installer in("");
  in.host.WriteFile("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  std::optional<Console> shot;
  in.host.SnapWhen("is located : ", &shot);
  // Typing waits for the prompt, so the copied screen is the one the user would answer.
  in.host.When("is located : ").Type("C\r");
  EXPECT_EQ(in.Play(), 0);
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), "PATH = C:\\;C:\\DOS\r\nSET TARNVIK=C:\\\\TARNVIK.INI\r\n");
  ASSERT_TRUE(shot);
  // Shown as it is written: the two backslashes are no colour code here.
  EXPECT_EQ(shot->Text(5, 1, 27), "SET TARNVIK=C:\\\\TARNVIK.INI");
}

// A SET TARNVIK line in the file means it was installed before and the machine not yet restarted:
// no rewrite, no backup, just the request to reboot.
TEST(Installer, AFileThatSetsTarnvikIsLeftAloneAndOnlyTheRebootAsked) {
  Installer in;
  const std::string before = "REM\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH=C:\\DOS\r\n";
  in.host.WriteFile("AUTOEXEC.BAT", before);
  in.host.Type("C\r");
  EXPECT_EQ(in.Play(), 0);
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), before);
  EXPECT_FALSE(in.host.FileExists("AUTOEXEC.TVK"));
  // The rows that would say "updated" and name the backup are among these, so neither message may
  // appear.
  for (int row = 1; row <= 11; ++row) EXPECT_EQ(test::RowText(in.pc.con, row), std::string(80, ' ')) << in.Screen();
  EXPECT_EQ(in.pc.con.Text(12, 9, 64), "Please REBOOT Your Computer, Then Run TARNSET.EXE to Continue...");
}

TEST(Installer, AnOldBackupIsReplacedByTheNewCopy) {
  Installer in;
  in.host.WriteFile("AUTOEXEC.BAT", "REM new\r\n");
  // The earlier backup has to give way: the copy is of the file as it was just before this change.
  in.host.WriteFile("AUTOEXEC.TVK", "REM very old\r\n");
  in.host.Type("C\r");
  EXPECT_EQ(in.Play(), 0);
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.TVK"), "REM new\r\n");
}

// The typed letter chooses which AUTOEXEC.BAT is changed and nothing more. The SET line and the
// PATH entry still name C:\TARNVIK, where the program runs.
TEST(Installer, TheTypedLetterNamesTheMappedDriveWhoseFileChanges) {
  Installer in;
  fs::create_directories(in.host.Dir() / "dos-c");
  in.host.env["TARNVIK_DRIVE_D"] = (in.host.Dir() / "dos-c").string();
  // A lower case name on the host is found as well and is rewritten under that same name, while
  // the backup beside it is created in upper case.
  in.host.WriteFile("dos-c/autoexec.bat", "PATH=C:\\DOS\r\n");
  in.host.WriteFile("AUTOEXEC.BAT", "REM not this one\r\n");
  in.host.Type("d\r");
  EXPECT_EQ(in.Play(), 0);
  // The PATH line was the first line and stays there, so the SET line follows it.
  EXPECT_EQ(in.host.ReadFile("dos-c/autoexec.bat"), "PATH = C:\\TARNVIK;C:\\DOS\r\n" + kSet + "\r\n");
  EXPECT_EQ(in.host.ReadFile("dos-c/AUTOEXEC.TVK"), "PATH=C:\\DOS\r\n");
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), "REM not this one\r\n");
}

// The export line pastes as it is: whole on one row, beside the words when
// it fits, else on a row of its own.
TEST(Installer, TheLastLineTellsALinuxUserWhatToExport) {
  // The three rows cover a plain path, one that needs shell quoting, and one short enough to share
  // a row with the words.
  struct Case {
    const char* dir;
    bool shortLink;  // drive C reached through a short link, so the line fits beside the words
  } cases[] = {{"TARNVIK", false}, {"O'K", false}, {"TARNVIK", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + (c.shortLink ? " via a short link" : ""));
    Installer in(c.dir);
    std::string root = in.host.Dir().string();
    std::string link;
    if (c.shortLink) {
      // The process id keeps test runs going on at the same time from using the same link.
      link = "/tmp/tv" + std::to_string(getpid());
      // A link left by an aborted run would make the creation below fail.
      fs::remove(link);
      fs::create_directory_symlink(in.host.Dir(), link);
      // The installer names the path through the link, since that is what drive C is mapped to;
      // the expected command is therefore built from it too.
      in.host.env["TARNVIK_DRIVE_C"] = root = link;
    }
    in.host.WriteFile("AUTOEXEC.BAT", "REM\r\n");
    in.host.Type("C\r");
    EXPECT_EQ(in.Play(), 0);
    // An apostrophe cannot stand inside single quotes in a shell, so the quotes are closed, an
    // escaped apostrophe follows and they are opened again: O'K becomes O'\''K. A plain path is
    // printed without quotes.
    std::string word = std::string(c.dir) == "TARNVIK" ? root + "/TARNVIK/TARNVIK.INI" : "'" + root + "/O'\\''K/TARNVIK.INI'";
    std::string command = "export TARNVIK=" + word;
    const Console& con = in.pc.con;
    // "On Linux, instead: " is 19 characters, and from column 9 to the right edge there are 72. A
    // longer command moves to row 15 as a whole, so that it can be copied from one row.
    if (19 + command.size() <= 72) {
      EXPECT_EQ(con.Text(14, 9, 19 + static_cast<int>(command.size())), "On Linux, instead: " + command) << in.Screen();
    } else {
      EXPECT_EQ(test::RowText(con, 14).substr(0, 26), "        On Linux, instead:") << in.Screen();
      EXPECT_EQ(test::RowText(con, 15).substr(0, command.size()), command) << in.Screen();
      // Nothing may spill onto the next row, or the command would be broken in two.
      EXPECT_EQ(test::RowText(con, 16), std::string(80, ' '));
    }
    // The link lies outside the temporary folder, so it has to be removed here.
    if (!link.empty()) fs::remove(link);
  }
}

// Mapping drive C to dos-c leaves the working directory outside it. The installer must give up
// before the drive prompt, which is why no answers are queued, and leave the file on drive C
// alone.
TEST(Installer, AWorkingDirectoryOnNoDriveEndsWithoutInventingOne) {
  Installer in("elsewhere");
  fs::create_directories(in.host.Dir() / "dos-c");
  in.host.WriteFile("dos-c/AUTOEXEC.BAT", "REM\r\n");
  in.host.env["TARNVIK_DRIVE_C"] = (in.host.Dir() / "dos-c").string();
  EXPECT_EQ(in.Play(), 1);
  std::string here = (in.host.Dir() / "elsewhere").string();
  std::string row1 = test::RowText(in.pc.con, 1), row2 = test::RowText(in.pc.con, 2);
  // For a blank row the search returns npos, and adding 1 wraps it to 0, so the whole row is
  // erased.
  row1.erase(row1.find_last_not_of(' ') + 1);
  row2.erase(row2.find_last_not_of(' ') + 1);
  EXPECT_EQ(row1.substr(0, here.size()), here) << in.Screen();  // the path whole, on the first row
  // The message runs over two rows. With the trailing blanks cut, one space puts it back together.
  EXPECT_EQ(row1 + " " + row2, here + " is on no DOS drive; map one with TARNVIK_DRIVES or TARNVIK_DRIVE_C");
  EXPECT_EQ(in.host.ReadFile("dos-c/AUTOEXEC.BAT"), "REM\r\n");
  EXPECT_FALSE(in.host.FileExists("dos-c/AUTOEXEC.TVK"));
}

TEST(Installer, ANameDosCannotHoldIsPointedOut) {
  // A DOS name has at most eight characters, a dot and three more. "My Tarnvik.dir" is too long
  // before the dot and "doors.long" after it; the warning names the offending part, not the whole
  // path.
  struct Case {
    const char* dir;
    const char* warned;  // nullptr: no warning
  } cases[] = {{"BBS/TARNVIK", nullptr}, {"My Tarnvik.dir", "My Tarnvik.dir"}, {"doors.long/TARNVIK", "doors.long"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    Installer in(c.dir);
    in.host.WriteFile("AUTOEXEC.BAT", "REM\r\n");
    std::optional<Console> shot;
    in.host.SnapWhen("is located : ", &shot);
    in.host.When("is located : ").Type("C\r");
    EXPECT_EQ(in.Play(), 0);
    ASSERT_TRUE(shot);
    // The warning may take two rows: read the screen as running text.
    std::string text;
    for (int r = 1; r <= 24; ++r) {
      std::string row = test::RowText(*shot, r);
      // A blank row gives npos, which wraps to 0 and leaves an empty string, so it is skipped
      // below.
      row.erase(row.find_last_not_of(' ') + 1);
      if (!row.empty()) text += row + " ";
    }
    // Rows without a warning look for its fixed ending instead, which would be found whatever name
    // it quoted.
    std::string warning = c.warned ? "\"" + std::string(c.warned) +
                                         "\" is no DOS name (8.3): the doors will not reach this directory under that name."
                                   : "the doors will not reach";
    // One comparison serves both kinds of row: the text must be found exactly when a warning is
    // expected.
    EXPECT_EQ(text.find(warning) != std::string::npos, c.warned != nullptr) << text;
  }
}

TEST(Installer, TheLongPathQuestionShowsTheNewStatement) {
  Installer in;
  in.host.WriteFile("AUTOEXEC.BAT", "PATH=" + kLong + "\r\n");
  std::optional<Console> shot;
  in.host.SnapWhen("(Y/N) : ", &shot);
  // The second answer waits for its question, so the screen is copied before Y is typed.
  in.host.Type("C\r").When("(Y/N) : ").Type("Y\r");
  EXPECT_EQ(in.Play(), 0);
  ASSERT_TRUE(shot);
  std::string screen = test::Dump(*shot);
  EXPECT_NE(screen.find("I need to add C:\\TARNVIK; to your path statement,"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Currently, your path statement exceeds 128 bytes."), std::string::npos);
  EXPECT_NE(screen.find("The new PATH statement will be:"), std::string::npos);
  // Just the start of the statement is looked for, as the rest is too long for one row of 80
  // columns.
  EXPECT_NE(screen.find("PATH = C:\\TARNVIK;C:\\XXXX"), std::string::npos);
  EXPECT_NE(screen.find("Should I Modify the PATH statement anyway? (Y/N) : "), std::string::npos);
}

TEST(Installer, ALongPathHoldingControlsAndEscapesIsShownAsWritten) {
  // A hand-made AUTOEXEC.BAT may hold anything: a screen clear, a cursor
  // move, a form feed, a tab, a bell and a C1 byte are shown, not obeyed.
  const std::string odd = "\x1b[2J\x1b[1;1H\f\t\x07\x9b";
  // The odd bytes come at the end of the list, after the lines the test expects to survive.
  // Obeying the clear or the cursor move would wipe or overwrite those lines.
  Installer in;
  in.host.WriteFile("AUTOEXEC.BAT", "PATH=" + kLong + odd + "\r\n");
  std::optional<Console> shot;
  in.host.SnapWhen("(Y/N) : ", &shot);
  in.host.Type("C\r").When("(Y/N) : ").Type("Y\r");
  EXPECT_EQ(in.Play(), 0);
  ASSERT_TRUE(shot);
  std::string screen = test::Dump(*shot);
  // Nothing cleared or moved: the lines before the list are still there,
  // and the list runs on over the next rows with its odd bytes as glyphs.
  EXPECT_NE(screen.find("Currently, your path statement exceeds 128 bytes."), std::string::npos) << screen;
  std::string all;
  // Rows are joined without a separator, so a run of characters that continues on the next row is
  // found in one piece.
  for (int r = 1; r <= 24; ++r) all += test::RowText(*shot, r);
  EXPECT_NE(all.find(std::string(40, 'X') + odd), std::string::npos) << screen;
  // Showing the bytes as glyphs must not alter them: they reach the new file unchanged.
  EXPECT_NE(in.host.ReadFile("AUTOEXEC.BAT").find("PATH = C:\\TARNVIK;" + kLong + odd + "\r\n"), std::string::npos);
}

// --- the error step ---------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  const char* answer;  // the drive letter typed first
  // The answer is put in front of ":\AUTOEXEC.BAT" as typed, letters in upper case, even when it
  // is empty or no letter.
  const char* shown;   // the file named in the message
};

// Test lines name the case, not the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class InstallerErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(InstallerErrors, RetryThenSucceed) {
  const ErrorCase& e = GetParam();
  Installer in;
  // Drive D exists but holds no AUTOEXEC.BAT, which must give the same message as a drive that is
  // not mapped.
  fs::create_directories(in.host.Dir() / "empty-d");
  in.host.env["TARNVIK_DRIVE_D"] = (in.host.Dir() / "empty-d").string();
  in.host.WriteFile("AUTOEXEC.BAT", "REM\r\n");
  std::optional<Console> shot;
  in.host.SnapWhen("to quit the install : ", &shot);
  // Enter alone at the error prompt leads back to the drive prompt, where C then succeeds.
  in.host.Type(std::string(e.answer) + "\r").When("to quit the install : ").Type("\rC\r");
  EXPECT_EQ(in.Play(), 0);
  ASSERT_TRUE(shot);
  std::string screen = test::Dump(*shot);
  std::string message = "INSTALL ERROR: " + std::string(e.shown) + " not found...";
  int row = 0, col = 0;
  // ASSERT stops the test here when the message is missing, since row and col would then mean
  // nothing.
  ASSERT_TRUE(shot->Find(message, &row, &col)) << screen;
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 11);  // after the drive prompt and an empty line
  EXPECT_EQ(shot->Text(13, 1, 60), "Hit [ENTER] to try again or type QUIT to quit the install : ");
  // The Linux way, whole on a row of its own.
  std::string command = "export TARNVIK=" + (in.host.Dir() / "TARNVIK" / "TARNVIK.INI").string();
  EXPECT_EQ(test::RowText(*shot, 15).substr(0, 36), "On Linux, no AUTOEXEC.BAT is needed:") << screen;
  EXPECT_EQ(test::RowText(*shot, 16).substr(0, command.size()), command) << screen;
  // A failed first attempt leaves no trace: the result is the same as from a run that named drive
  // C at once.
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), "REM\r\n" + kSet + "\r\n");
}

// "/" is there to show that the answer is never used as a path on the host; it ends up in the
// message like any other unusable letter.
INSTANTIATE_TEST_SUITE_P(Table, InstallerErrors,
                         ::testing::Values(ErrorCase{"UnmappedDrive", "x", "X:\\AUTOEXEC.BAT"},
                                           ErrorCase{"NoLetter", "1", "1:\\AUTOEXEC.BAT"},
                                           ErrorCase{"Nothing", "", ":\\AUTOEXEC.BAT"},
                                           ErrorCase{"SlashIsNoHostPath", "/", "/:\\AUTOEXEC.BAT"},
                                           ErrorCase{"DriveWithoutTheFile", "D", "D:\\AUTOEXEC.BAT"}),
                         tarn::test::CaseName());

TEST(Installer, QuitInAnyCaseEndsWithoutTouchingAnything) {
  Installer in;
  in.host.WriteFile("AUTOEXEC.BAT", "REM\r\n");
  // X is no mapped drive and brings up the error prompt, where quit in lower case is accepted.
  in.host.Type("X\rquit\r");
  EXPECT_EQ(in.Play(), 1);
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), "REM\r\n");
  EXPECT_FALSE(in.host.FileExists("AUTOEXEC.TVK"));
  // Quitting also clears the screen, so the error message does not stay behind.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(test::RowText(in.pc.con, row), std::string(80, ' '));
}

TEST(Installer, AFailingDiskKeepsTheOldFileAndItsBackupAndSaysSo) {
  // The named points of the save, from creating the temporary file to the final rename, each
  // failed in an installation of its own.
  for (const char* step : {"create", "write", "sync", "check", "backup", "rename"}) {
    Installer in;
    const std::string before = "ECHO OFF\r\nPATH=C:\\DOS\r\n";
    in.host.WriteFile("AUTOEXEC.BAT", before);
    in.host.WriteFile("AUTOEXEC.TVK", "older\r\n");
    int failures = 0;
    // The hook is asked before a disk step: 0 lets it go ahead, any other value makes it fail with
    // that DOS error.
    in.host.Files().faultHook = [&](const FileStep& s) {
      // One failure per run. Later steps work again, so the installer is able to clean up and put
      // the old backup back.
      if (s.step != step || failures) return 0;
      ++failures;
      return static_cast<int>(kDosDiskFull);
    };
    std::optional<Console> shot;
    in.host.SnapWhen("to quit the install : ", &shot);
    in.host.Type("C\r").When("to quit the install : ").Type("quit\r");
    EXPECT_EQ(in.Play(), 1) << step;
    EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), before) << step;
    // This must hold for the rename as well, which comes when the new backup may already have
    // taken the old one's place.
    EXPECT_EQ(in.host.ReadFile("AUTOEXEC.TVK"), "older\r\n") << step;
    EXPECT_FALSE(in.host.FileExists("AUTOEXEC.TMP")) << step;
    ASSERT_TRUE(shot) << step;
    std::string screen = test::Dump(*shot);
    EXPECT_NE(screen.find("INSTALL ERROR: C:\\AUTOEXEC.BAT not saved"), std::string::npos) << screen;
    EXPECT_NE(screen.find("the old file is unchanged"), std::string::npos) << screen;
  }
}

// An AUTOEXEC.BAT that is no file is refused at once: a FIFO would block
// the read, a device never end it.
TEST(Installer, AutoexecThatIsNoFileIsRefused) {
  struct Case {
    const char* make;
    const char* says;
  } cases[] = {{"fifo", "is a FIFO, not a file"}, {"zero", "is a device, not a file"},
               {"dir", "is a directory, not a file"}};
  // Refusing at the drive prompt's answer keeps the test from hanging: none of the three is ever
  // read.
  for (const Case& c : cases) {
    Installer in;
    const fs::path path = in.host.Dir() / "AUTOEXEC.BAT";
    std::string make = c.make;
    if (make == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else if (make == "zero") {
      // A link to an existing device serves as one, since creating a device node needs special
      // rights.
      fs::create_symlink("/dev/zero", path);
    } else {
      fs::create_directory(path);
    }
    std::optional<Console> shot;
    in.host.SnapWhen("to quit the install : ", &shot);
    in.host.Type("C\r").When("to quit the install : ").Type("quit\r");
    EXPECT_EQ(in.Play(), 1) << c.make;
    ASSERT_TRUE(shot) << c.make;
    std::string screen = test::Dump(*shot);
    // The message names the kind of thing found, so the user can tell this from a missing file.
    EXPECT_NE(screen.find(std::string("INSTALL ERROR: C:\\AUTOEXEC.BAT ") + c.says + "; it is unchanged."),
              std::string::npos)
        << screen;
    EXPECT_FALSE(in.host.FileExists("AUTOEXEC.TVK")) << c.make;
    EXPECT_FALSE(in.host.FileExists("AUTOEXEC.TMP")) << c.make;
  }
}

TEST(Installer, AfterAFailureTheNextAttemptCanSucceed) {
  Installer in;
  in.host.WriteFile("AUTOEXEC.BAT", "REM\r\n");
  bool failed = false;
  in.host.Files().faultHook = [&](const FileStep& s) {
    // Fails the first write and no other, so the second attempt runs on a working disk.
    if (s.step != "write" || failed) return 0;
    failed = true;
    return static_cast<int>(kDosWriteFault);
  };
  // C starts the attempt that fails, Enter alone asks for another try, and C starts the one that
  // succeeds.
  in.host.Type("C\r\rC\r");
  EXPECT_EQ(in.Play(), 0);
  // Shows that the fault really happened; without it the test would pass on a save that never met
  // one.
  EXPECT_TRUE(failed);
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), "REM\r\n" + kSet + "\r\n");
  // The backup is the original file, not something left over from the failed attempt.
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.TVK"), "REM\r\n");
}

// A read fault part-way through AUTOEXEC.BAT is no end of it: said, with
// why, and nothing written.
TEST(Installer, ReadFaultIsSaidAndNothingIsWritten) {
  Installer in;
  const std::string before = "ECHO OFF\r\nREM two\r\nPATH=C:\\DOS\r\n";
  in.host.WriteFile("AUTOEXEC.BAT", before);
  int reads = 0;
  // The first read succeeds and the second fails, so part of the file is already in hand. Taking
  // the fault for the end of the file would save a shortened AUTOEXEC.BAT.
  in.host.Files().faultHook = [&](const FileStep& s) { return s.step == "read" && ++reads == 2 ? kDosReadFault : 0; };
  std::optional<Console> shot;
  in.host.SnapWhen("to quit the install : ", &shot);
  in.host.Type("C\r").When("to quit the install : ").Type("quit\r");
  EXPECT_EQ(in.Play(), 1);
  ASSERT_TRUE(shot);
  EXPECT_NE(test::Dump(*shot).find("INSTALL ERROR: C:\\AUTOEXEC.BAT could not be read (read fault); it is unchanged."),
            std::string::npos)
      << test::Dump(*shot);
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.BAT"), before);
  EXPECT_FALSE(in.host.FileExists("AUTOEXEC.TVK"));
}

// A link planted where the backup goes is replaced, never written through.
TEST(Installer, BackupIsNeverWrittenThroughAPlantedLink) {
  Installer in;
  in.host.WriteFile("AUTOEXEC.BAT", "REM\r\n");
  in.host.WriteFile("ELSEWHERE/VICTIM", "precious\r\n");
  // Writing the backup through this link would replace the contents of VICTIM.
  fs::create_symlink(in.host.Dir() / "ELSEWHERE" / "VICTIM", in.host.Dir() / "AUTOEXEC.TVK");
  in.host.Type("C\r");
  EXPECT_EQ(in.Play(), 0);
  EXPECT_EQ(in.host.ReadFile("ELSEWHERE/VICTIM"), "precious\r\n");
  // The link itself is gone and an ordinary file has its name.
  EXPECT_FALSE(fs::is_symlink(in.host.Dir() / "AUTOEXEC.TVK"));
  EXPECT_EQ(in.host.ReadFile("AUTOEXEC.TVK"), "REM\r\n");
}

// The installer's save, cut off by a power cut after each disk step and
// killed before each: AUTOEXEC.BAT whole, old or new; AUTOEXEC.TVK the
// backup before or the old file.
TEST(Installer, EverySaveStepLeavesWholeFiles) {
  // The save is tried both ways because it may use a hard link on the way; where the file system
  // refuses one, another route must keep the same promises.
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard links" : "no hard links");
    Installer in;
    const std::string before = "ECHO OFF\r\nPATH=C:\\DOS\r\n";
    test::SaveRun save;
    save.dir = in.host.Dir();
    // Puts both files back to their old state, so that each repeated save starts from the same
    // point.
    save.setUp = [&] {
      in.host.WriteFile("AUTOEXEC.BAT", before);
      in.host.WriteFile("AUTOEXEC.TVK", "older\r\n");
    };
    save.save = [&](const FileHook& hook) {
      // The refusal of links comes before the helper's own hook, which decides about the remaining
      // steps.
      in.host.Files().faultHook = [&](const FileStep& s) {
        return !links && s.step == "link" ? static_cast<int>(kDosAccessDenied) : hook(s);
      };
      // The answer is queued anew for each save, as the run before has used up its own.
      in.host.Type("C\r");
      (void)in.Play();
      // The installed hook refers to the helper's hook, which is valid during this call alone, so
      // it must not stay behind.
      in.host.Files().faultHook = nullptr;
    };
    // A lower bound on the recorded steps. If the hook saw few or none, the checks below would
    // have next to nothing to interrupt and would pass without meaning.
    EXPECT_GE(test::RecordSave(save).size(), 7u);
    test::SaveClaims claims;
    claims.file = "AUTOEXEC.BAT";
    claims.before = before;
    // Taken from the file the recorded save left, then compared with the expected text below.
    // ASSERT is used there because the later checks rely on it as the new state.
    claims.after = in.host.ReadFile("AUTOEXEC.BAT");
    claims.backup = "AUTOEXEC.TVK";
    claims.backupBefore = "older\r\n";
    ASSERT_EQ(claims.after, "ECHO OFF\r\n" + kSet + "\r\nPATH = C:\\TARNVIK;C:\\DOS\r\n");
    // An empty string means that no interrupted save broke a claim; otherwise the text shows up in
    // the failure.
    EXPECT_EQ(test::CheckPowerCuts(save, claims), "");
    EXPECT_EQ(test::CheckKills(save, claims), "");
  }
}

}  // namespace
}  // namespace tarn
