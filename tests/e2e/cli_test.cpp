// tarnset without a terminal: --check, --export and --import on fixtures of
// their own, the program started as a script would start it (pipes, no tty).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/config_lines.h"
#include "config/config_lock.h"
#include "config/door_file.h"
#include "support/pty.h"
#include "support/read_fault_file.h"
#include "support/temp_dir.h"

// Runs the built tarnset binary as a child process against a throwaway directory tree and judges
// it by exit status, the two output streams and the files left behind. The Cli fixture lays out
// drive C and the TARNVIK files, Run adds the environment that maps them, and RunTarnset redirects
// the standard streams to files and collects them in a Result. What an import ought to save is
// worked out in this process by DoneWouldSave and compared byte for byte. Across the tests status
// 0 means done or nothing to report, 1 means problems found, changes pending or a save that could
// not happen, and 2 means options, files, input or output that could not be used.
extern char** environ;

namespace tarn::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What one run left behind. A status of -1 means the program could not be spawned at all, so it
// can never be mistaken for one of the program's own 0, 1 or 2.
struct Result {
  int status = -1;
  std::string out, err;
};

// Reads in binary so that CR LF pairs and code page 437 bytes compare exactly. A file that cannot
// be opened gives an empty string, so a test that needs the file to exist has to check that
// separately.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program with `args`, stdin from `input`, in a small clean environment.
// `stdoutTo`: where standard output goes instead (/dev/full).
Result RunTarnset(const fs::path& work, const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& input = "", const char* stdoutTo = nullptr) {
  // The three stream files lie in `work` itself, beside the directory C that the tests map as a
  // drive, so the program does not meet them among its own files. Each run reuses the same names,
  // which means two runs in one directory must not overlap.
  const fs::path in = work / "stdin", out = work / "stdout", err = work / "stderr";
  // The stream is a temporary, closed and flushed at the end of this statement, so the child finds
  // the whole input when it opens the file.
  std::ofstream(in, std::ios::binary) << input;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
  // O_TRUNC clears what an earlier run wrote. With `stdoutTo` set the usual file is not opened, so
  // the run's `out` does not come from this child, and a caller who redirects can judge only by
  // status and `err`.
  posix_spawn_file_actions_addopen(&fa, 1, stdoutTo ? stdoutTo : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argStore and envStore own the characters that argv and envp point at. Both are filled
  // completely before a pointer is taken, because a later insertion could reallocate the vector
  // and leave the pointers dangling. argv[0] is the program's path, and each pointer list must end
  // with a null for posix_spawn.
  std::vector<std::string> argStore = {TARNSET_BINARY};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child gets these two variables and `env`, nothing from the test's own environment, so a
  // TARNVIK variable set in the developer's shell cannot change a result.
  std::vector<std::string> envStore = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  envStore.insert(envStore.end(), env.begin(), env.end());
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  Result r;
  if (posix_spawn(&pid, TARNSET_BINARY, &fa, nullptr, argv.data(), envp.data()) == 0) {
    int st = 0;
    // Blocks until the child ends, so its output files are complete when they are read below.
    // There is no time limit here: a program that waited for a key, a lock or a FIFO writer would
    // hang the test.
    waitpid(pid, &st, 0);
    // A death by signal becomes 128 plus the signal number, as a shell reports it: SIGSEGV, 11,
    // gives 139. That keeps a crash apart from the statuses 0 to 2 that the tests expect.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

// Splits at LF only, so text with CR LF keeps a CR at the end of each element. A final line break
// adds no empty element, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

// Ends every line with CR LF, the last one included, so element i of the vector is line i + 1 of
// the file. The tests rely on this when they change an element and expect its line number in a
// message.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\r\n";
  return t;
}

// Three doors; Alpha's name takes 10 characters at most.
const std::vector<std::string> kDoorFile = {
    "DOORS=3",
    "Alpha Door",
    "Beta Door",
    "Gamma Door",
    "[Alpha Door]",
    "2",
    "NAME=",
    "Anon",
    "`Your name in the door_ 10 Characters Max.",
    "sysop color=",
    "blue",
    "`Colour of the sysop's lines",
    "[Beta Door]",
    "1",
    "LIMIT=",
    "60",
    "`Minutes a day (03 Characters Max.)",
    "[END]",
};

// A configuration a door runs on: every directory and batch file there.
const std::vector<std::string> kCleanIni = {
    "[BBS SETUP]",
    "bbs name=Night Owl BBS",
    "bbs type=PCB",
    "bbs data=DOOR.SYS",
    "bbs version=15.2",
    "sysop=Ann Sysop",
    "nodes=2",
    "node1 baud=38400",
    "node1 lock=LOCKED",
    "node1 comport=1",
    "node1=C:\\BBS\\NODE1\\DOOR.SYS",
    "node2 baud=AUTO",
    "node2 lock=NO LOCK",
    "node2 comport=2",
    "node2=C:\\BBS\\NODE2\\DOOR.SYS",
    "comport1 irq=4",
    "comport1 base=03F8",
    "comport2 irq=3",
    "comport2 base=02F8",
    "comport3 irq=4",
    "comport3 base=03E8",
    "comport4 irq=3",
    "comport4 base=02E8",
    "",
    "[EXTERNAL PROTOCOLS]",
    "protocol type=Zmodem",
    "protocol menu letter=Z",
    "protocol batchname=C:\\BAT\\EXTSZ.BAT",
    "protocol type=Ymodem-G",
    "protocol menu letter=G",
    "protocol batchname=C:\\BAT\\EXTSG.BAT",
    "protocol type=",
    "protocol menu letter=",
    "protocol batchname=C:\\BAT\\",
    "",
    "[CDROMS]",
    "cdroms=1",
    "volume=NIGHTOWL",
    "cdrom name=Night Owl 12",
    "cdrom drive letter=E",
    "view directory level=10",
    "download level=20",
    "cdtype filepath=C:\\CD\\NIGHTOWL",
    "cdtype=A",
    " ",
    "[Alpha Door]",
    "NAME=RAVEN",
    "sysop color=green",
    "",
};

// Each test gets its own temporary tree: dir.path/C is drive C with the program's directory in
// TARNVIK, and dir.path/C/DISC is drive E. The base files are kDoorFile and kCleanIni, which
// --check accepts without a word, so a test spoils just the lines it is about.
class Cli : public ::testing::Test {
 protected:
  // Creates every directory and batch file that kCleanIni names; without one of them --check would
  // report it and the tests of a good configuration would fail. It can be run again in the middle
  // of a test, since existing directories are accepted and the files are written anew.
  void SetUp() override {
    for (const char* d : {"TARNVIK", "BBS/NODE1", "BBS/NODE2", "BAT", "CD/NIGHTOWL", "DISC"})
      fs::create_directories(dir.path / "C" / d);
    for (const char* f : {"BAT/EXTSZ.BAT", "BAT/EXTSG.BAT"}) std::ofstream(dir.path / "C" / f) << "@echo off\r\n";
    WriteDat(kDoorFile);
    WriteIni(kCleanIni);
  }
  fs::path Prog() const { return dir.path / "C" / "TARNVIK"; }
  void WriteDat(const std::vector<std::string>& l) { std::ofstream(Prog() / "TARNVIK.DAT", std::ios::binary) << CrLf(l); }
  void WriteIni(const std::vector<std::string>& l) { std::ofstream(Prog() / "TARNVIK.INI", std::ios::binary) << CrLf(l); }
  std::string Ini() const { return Slurp(Prog() / "TARNVIK.INI"); }
  // Adds the default drive mapping and TARNVIK to the variables in `more`, except those that
  // `more` sets itself.
  std::vector<std::string> Env(std::vector<std::string> more = {}) const {
    std::vector<std::string> env = more;
    // The name compared includes the equals sign, so "TARNVIK=" in `more` replaces the default for
    // TARNVIK but leaves TARNVIK_DRIVE_C alone. An empty value counts as given, which is how a
    // test runs the program with TARNVIK empty.
    for (std::string e : {"TARNVIK_DRIVE_C=" + (dir.path / "C").string(),
                          "TARNVIK_DRIVE_E=" + (dir.path / "C" / "DISC").string(),
                          std::string("TARNVIK=C:\\TARNVIK\\TARNVIK.INI")}) {
      // A name given in `more` wins.
      std::string name = e.substr(0, e.find('=') + 1);
      if (std::none_of(more.begin(), more.end(), [&](const std::string& m) { return m.rfind(name, 0) == 0; }))
        env.push_back(e);
    }
    return env;
  }
  Result Run(const std::vector<std::string>& args, const std::string& input = "",
             const std::vector<std::string>& env = {}, const char* stdoutTo = nullptr) {
    return RunTarnset(dir.path, args, Env(env), input, stdoutTo);
  }
  // What a Done on any screen would save, made by the program's own reader
  // and writer in this process.
  std::string DoneWouldSave() const {
    // Works from the TARNVIK.INI on disk at the moment of the call, so a test must take the result
    // before an import rewrites the file. The door list comes from kDoorFile and not from disk, so
    // the result holds only while TARNVIK.DAT is the one SetUp wrote.
    SetupConfig cfg;
    std::vector<std::string> dat = kDoorFile;
    size_t k = 0;
    // Feeds the door list line by line from memory: the callback fills `l` and returns true until
    // the vector is used up, then returns false as the end of the file would.
    ParseDoorList([&](std::string& l) { return k < dat.size() ? (l = dat[k++], true) : false; }, cfg);
    ConfigLines lines = SplitConfigLines(Ini());
    ReadConfigLines(cfg, lines);
    // The lines go to the writer as well as to the reader, so the text is built from the settings
    // in cfg together with the file as it stood.
    return BuildConfigText(cfg, lines);
  }

  TempDir dir;
};

// Calls RunTarnset directly because Run would add TARNVIK. The option comes after a valid
// argument, which shows that the whole command line is looked at before anything starts, and the
// missing AUTOEXEC.BAT shows that no set-up ran.
TEST_F(Cli, UnknownOptionsAreRefusedBeforeAnythingElse) {
  for (const char* opt : {"--no-color", "-q"}) {
    SCOPED_TRACE(opt);
    // No TARNVIK: anything but the refusal would be the installer.
    Result r = RunTarnset(dir.path, {"SOUND OFF", opt}, {"TARNVIK_DRIVE_C=" + (dir.path / "C").string()});
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 tests for a prefix: the refusal has to be the very first thing on
    // standard error, followed at once by the usage text.
    EXPECT_EQ(r.err.rfind(std::string("tarnset: unknown option ") + opt + "\nusage: tarnset", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir.path / "C" / "AUTOEXEC.BAT"));
  }
}

// A pseudo-terminal is needed here, since with pipes the full screen might stay away for another
// reason. Any ESC byte in the output would mean that terminal control sequences were sent before
// the option was refused.
TEST_F(Cli, UnknownOptionOnATerminalLeavesTheScreenAlone) {
  PtyOptions o;
  o.cwd = dir.path.string();
  Pty p({"--no-color"}, {"-TARNVIK"}, o);
  EXPECT_EQ(p.WaitExit(), 2);
  EXPECT_NE(p.Output().find("tarnset: unknown option --no-color"), std::string::npos) << p.Output();
  EXPECT_EQ(p.Output().find('\x1b'), std::string::npos) << "the full screen was started";
  EXPECT_FALSE(p.Terminal().AltScreen());
}

TEST_F(Cli, HelpListsTheVerbs) {
  Result r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* v : {"--check", "--export", "--import FILE", "TARNVIK_DRIVE_X"})
    EXPECT_NE(r.out.find(v), std::string::npos) << v;
}

TEST_F(Cli, CheckOfAGoodConfigurationSaysNothingAndIsSilent) {
  const std::string before = Ini();
  const fs::path wav = dir.path / "sound.wav";
  // The audio setting names a file that would receive sound, so a check that played anything would
  // leave that file behind for the test to find.
  Result r = Run({"--check"}, "", {"TARNVIK_AUDIO=wav:" + wav.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(wav)) << "a sound file was written";
  // A check is a pure read: the file keeps its bytes, and neither a backup nor the first-run
  // marker TARNVIK.KEY appears.
  EXPECT_EQ(Ini(), before);
  EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.BAK"));
  EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.KEY"));
}

TEST_F(Cli, CheckReportsEachProblemOnceWithItsLine) {
  // The trailing numbers are the line numbers the expected messages use, so a line put in or taken
  // out shifts every message after it. Sound lines stand between the spoiled ones to show that
  // they draw no message, such as node1's baud rate of 9600 next to node2's 9601.
  WriteIni({
      "[BBS SETUP]",                        // 1
      "bbs name=Owl",                       // 2
      "bbs type=XYZ",                       // 3
      "bbs data=MYFILE.TXT",                // 4
      "sysop=Ann",                          // 5
      "nodes=2",                            // 6
      "node1 baud=9600",                    // 7
      "node1 lock=NO LOCK",                 // 8
      "node1 comport=7",                    // 9
      "node1=C:\\BBS\\NODE1\\DOOR.SYS",     // 10
      "node2 baud=9601",                    // 11
      "node2 lock=OPEN",                    // 12
      "node2 comport=2",                    // 13
      "node2=C:\\BBS\\NODE9\\DOOR.SYS",     // 14
      "comport1 irq=4",                     // 15
      "comport1 base=03F8",                 // 16
      "comport2 irq=16",                    // 17
      "comport2 base=2F8",                  // 18
      "comport3 irq=4",                     // 19
      "comport3 base=03E8",                 // 20
      "comport4 irq=3",                     // 21
      "comport4 base=02E8",                 // 22
      "node3 baud=300",                     // 23
      "",                                   // 24
      "[EXTERNAL PROTOCOLS]",               // 25
      "protocol type=Zmodem",               // 26
      "protocol menu letter=Z",             // 27
      "protocol batchname=C:\\BAT\\EXTSZ.BAT",  // 28
      "protocol type=Ymodem",               // 29
      "protocol menu letter=Z",             // 30
      "protocol batchname=C:\\BAT\\EXTSY.BAT",  // 31
      "protocol type=",                     // 32
      "protocol menu letter=",              // 33
      "protocol batchname=C:\\BAT\\",       // 34
      "",                                   // 35
      "[CDROMS]",                           // 36
      "cdroms=2",                           // 37
      "volume=NIGHTOWL",                    // 38
      "cdrom name=Night Owl",               // 39
      "cdrom drive letter=Q",               // 40
      "view directory level=10",            // 41
      "download level=ten",                 // 42
      "cdtype filepath=C:\\CD\\MISSING",    // 43
      "cdtype=A",                           // 44
      "volume=",                            // 45
      "cdrom name=Half",                    // 46
      "cdrom drive letter=OFFLINE",         // 47
      "view directory level=",              // 48
      "download level=",                    // 49
      "cdtype filepath=",                   // 50
      "cdtype=",                            // 51
      " ",                                  // 52
      "[Alpha Door]",                       // 53
      "NAME=ABCDEFGHIJKLMNOP",              // 54
      "sysop color=blue",                   // 55
      "",                                   // 56
      "[Old Door]",                         // 57
      "SETTING=1",                          // 58
  });
  const std::string before = Ini();
  Result r = Run({"--check"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
      "TARNVIK.INI:3: bbs type: XYZ is not a BBS type (GAP, PCB, WC3, WWIV, RBBS, SF, GNS, TRI, GEN)",
      "TARNVIK.INI:4: bbs data: MYFILE.TXT is not a supported drop file (DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, "
      "SFDOORS.DAT, CALLINFO.BBS)",
      "TARNVIK.INI:9: node1 comport: 7 is not 1-4",
      "TARNVIK.INI:11: node2 baud: 9601 is not a baud rate (300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, "
      "115200, AUTO, LOCAL)",
      "TARNVIK.INI:12: node2 lock: OPEN is not a port lock (NO LOCK, LOCKED)",
      "TARNVIK.INI:14: node2: drop-file directory C:\\BBS\\NODE9 is missing",
      "TARNVIK.INI:17: comport2 irq: 16 is not 1-15",
      "TARNVIK.INI:18: comport2 base: 2F8 is not four hexadecimal digits",
      "TARNVIK.INI:23: the reader ignores this line; the next save drops it",
      "TARNVIK.INI:30: protocol 2 (Ymodem): menu letter Z is protocol 1's too",
      "TARNVIK.INI:31: protocol 2 (Ymodem): batch file C:\\BAT\\EXTSY.BAT is missing",
      "TARNVIK.INI:40: CD-ROM 1 (Night Owl): drive Q: is not mapped (TARNVIK_DRIVE_Q)",
      "TARNVIK.INI:42: CD-ROM 1 (Night Owl) download level: ten is not a number",
      "TARNVIK.INI:43: CD-ROM 1 (Night Owl): filebase path C:\\CD\\MISSING is missing",
      "TARNVIK.INI:45: CD-ROM 2 (Half): no filebase path, access level, download level, disk type; the next save "
      "drops this record",
      "TARNVIK.INI:54: Alpha Door NAME= value of 16 characters is longer than its 10",
      "TARNVIK.INI:57: section [Old Door] is of a door TARNVIK.DAT does not list",
  }));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Ini(), before) << "--check wrote the file";
}

// A value in the configuration or a member name in the JSON may hold terminal control sequences.
// Messages have to spell such bytes out, or printing the report would carry out the sequence on
// the sysop's own terminal.
TEST_F(Cli, ValuesInMessagesAreShownNotObeyed) {
  std::vector<std::string> ini = kCleanIni;
  ini[14] = "node2=C:\\BBS\\\x1b[2J\x94\\DOOR.SYS";
  WriteIni(ini);
  Result c = Run({"--check"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out,
            "TARNVIK.INI:15: holds the control character ESC (27), which the doors would send to their callers' "
            "screens; remove it\n"
            "TARNVIK.INI:15: node2: drop-file directory C:\\BBS\\\\x1B[2J\xc3\xb6 is missing\n");
  Result i = Run({"--import", "-"}, R"({"bbs": {"\u001b]0;owned\u0007": 1}})");
  EXPECT_EQ(i.status, 2);
  EXPECT_EQ(i.err.find('\x1b'), std::string::npos) << i.err;
  EXPECT_NE(i.err.find("bbs.\\x1B]0;owned\\x07: not a member"), std::string::npos) << i.err;
}

TEST_F(Cli, CheckFindsCountsBeyondTheTables) {
  std::vector<std::string> ini = kCleanIni;
  ini[6] = "nodes=150";
  ini[36] = "cdroms=60";
  WriteIni(ini);
  std::vector<std::string> dat = kDoorFile;
  dat[0] = "DOORS=101";
  WriteDat(dat);
  Result r = Run({"--check"});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> got = Lines(r.out);
  // Looks for each message on its own instead of comparing the whole output, so further messages
  // that the spoiled counts bring about do not fail the test.
  for (const char* want : {"TARNVIK.DAT:1: lists 101 doors; the table holds 100",
                           "TARNVIK.INI:7: nodes: 150 is beyond the 99 nodes the table holds",
                           "TARNVIK.INI:7: nodes: 150 nodes announced, the file has lines for 2",
                           "TARNVIK.INI:37: cdroms: 60 is beyond the 50 records the table holds",
                           "TARNVIK.INI:37: cdroms: 60 records announced, the file holds 1; the next save writes the count of whole "
                           "records"})
    EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want << "\n" << r.out;
}

TEST_F(Cli, UnreadableFilesGiveStatusTwo) {
  // `spoil` damages the fresh fixture just before the run, and `env` goes to Env, where its names
  // replace the defaults. `message` is a part of what standard error must hold for both verbs.
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::vector<std::string> env;
    const char* message;
  } cases[] = {
      {"no TARNVIK", [] {}, {"TARNVIK="}, "TARNVIK is not set"},
      {"no TARNVIK.INI", [&] { fs::remove(Prog() / "TARNVIK.INI"); }, {}, "cannot read C:\\TARNVIK\\TARNVIK.INI"},
      {"no TARNVIK.DAT", [&] { fs::remove(Prog() / "TARNVIK.DAT"); }, {}, "cannot read C:\\TARNVIK\\TARNVIK.DAT"},
      {"a FIFO", [&] {
         fs::remove(Prog() / "TARNVIK.INI");
         // A FIFO without a writer would block a plain open for reading for good, so the program
         // has to look at what kind of file it is before opening it.
         mkfifo((Prog() / "TARNVIK.INI").c_str(), 0600);
       }, {},
       "not a file"},
      {"a DOSBox file that mounts nothing",
       [&] { std::ofstream(dir.path / "dosbox.conf") << "[autoexec]\necho hello\n"; },
       {"TARNVIK_DRIVES=" + (dir.path / "dosbox.conf").string()},
       "dosbox.conf mounts no drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the whole fixture for each case, because the case before it may have removed
    // TARNVIK.DAT or TARNVIK.INI.
    SetUp();
    c.spoil();
    for (const char* verb : {"--check", "--export"}) {
      Result r = Run({verb}, "", c.env);
      EXPECT_EQ(r.status, 2) << verb;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << verb << ": " << r.err;
      EXPECT_EQ(r.out, "");
    }
    // Takes the FIFO away before the next SetUp. Opening a FIFO for writing blocks until someone
    // reads it, so WriteIni would otherwise hang the test.
    fs::remove(Prog() / "TARNVIK.INI");
  }
}

// A host path names the directory as it is on disk, not upper-cased into one
// that does not exist.
TEST_F(Cli, MessagesNameAHostPathAsItIs) {
  // The directory is in mixed case and holds no files, so the run fails on TARNVIK.DAT, which is
  // looked for beside the TARNVIK.INI given by its host path. The message must keep the spelling
  // MyBbs and the forward slash.
  fs::create_directories(dir.path / "MyBbs");
  const std::string ini = (dir.path / "MyBbs" / "TARNVIK.INI").string();
  Result r = Run({"--check"}, "", {"TARNVIK=" + ini});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot read " + (dir.path / "MyBbs").string() + "/TARNVIK.DAT"), std::string::npos) << r.err;
}

TEST_F(Cli, ExportThenImportSavesWhatDoneWould) {
  const std::string before = Ini();
  // Taken before the import, because DoneWouldSave reads the live file.
  const std::string expected = DoneWouldSave();
  Result e = Run({"--export"});
  ASSERT_EQ(e.status, 0) << e.err;
  json doc = json::parse(e.out);
  EXPECT_EQ(doc["bbs"]["sysop"], "Ann Sysop");
  EXPECT_EQ(doc["nodes"].size(), 2u);
  EXPECT_EQ(doc["nodes"][1]["path"], "C:\\BBS\\NODE2\\DOOR.SYS");
  EXPECT_EQ(doc["comports"].size(), 4u);
  // The file repeats the batch directory in each protocol's path, while the export splits it: the
  // directory stands once in batch_directory, and each batch_name is the bare file name.
  EXPECT_EQ(doc["batch_directory"], "C:\\BAT");
  // The export gives all nine places of the protocol table, though the file has lines for three.
  // Nodes, by contrast, are given as far as nodes= counts them.
  EXPECT_EQ(doc["protocols"].size(), 9u);
  EXPECT_EQ(doc["protocols"][1]["batch_name"], "EXTSG.BAT");
  EXPECT_EQ(doc["cdroms"][0]["drive_letter"], "E");
  EXPECT_EQ(doc["doors"], json::parse(R"({"Alpha Door": {"NAME=": "RAVEN", "sysop color=": "green"}})"));

  std::ofstream(dir.path / "cfg.json") << e.out;
  Result i = Run({"--import", (dir.path / "cfg.json").string()});
  EXPECT_EQ(i.status, 0) << i.err;
  EXPECT_EQ(i.err, "");
  EXPECT_EQ(Ini(), expected);
  // The backup holds the file exactly as it was before the import, and the temporary file is gone
  // once the save has succeeded.
  EXPECT_EQ(Slurp(Prog() / "TARNVIK.BAK"), before);
  EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.TMP"));
}

TEST_F(Cli, HandEditedValuesTheScreensWouldNotTakeComeBackWhole) {
  // Four values break the limits that an import sets: a name of 50 characters against 46, a letter
  // used twice, a level that is no number, and a door value of 16 characters against 10. Since the
  // export passes them on unchanged, the import has to accept them as they stand.
  std::vector<std::string> ini = kCleanIni;
  ini[1] = "bbs name=" + std::string(50, 'N');  // longer than the field's 46
  ini[29] = "protocol menu letter=Z";           // protocol 2 on protocol 1's letter
  ini[41] = "download level=lots";
  ini[46] = "NAME=ABCDEFGHIJKLMNOP";             // beyond the door's 10
  WriteIni(ini);
  const std::string expected = DoneWouldSave();
  // The export is an argument of the outer call, so it has finished before the import starts and
  // the two runs do not share the stream files at the same moment.
  Result i = Run({"--import", "-"}, Run({"--export"}).out);
  EXPECT_EQ(i.status, 0) << i.err;
  EXPECT_EQ(Ini(), expected);
  // Changed, the same values must be what the screens take.
  json doc = json::parse(Run({"--export"}).out);
  // Even a shorter name than the 50 characters in the file is refused once it differs from the
  // stored one: 47 is still beyond 46. The leniency is for the unchanged value, not for the field.
  doc["bbs"]["name"] = std::string(47, 'M');
  Result r = Run({"--import", "-"}, doc.dump());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bbs.name: longer than 46 characters (47)"), std::string::npos) << r.err;
}

TEST_F(Cli, ImportFromStandardInputChangesWhatItSays) {
  Result e = Run({"--export"});
  json doc = json::parse(e.out);
  // The port is given as the number 3 here, while the export writes ports as text, so the import
  // has to take both forms.
  doc["nodes"].push_back({{"path", "C:\\BBS\\NODE3\\DOOR.SYS"}, {"baud", "LOCAL"}, {"lock", "NO LOCK"}, {"comport", 3}});
  // Beta Door has no section in kCleanIni. The import has to create one for it, which is possible
  // because TARNVIK.DAT lists the door.
  doc["doors"]["Beta Door"] = {{"LIMIT=", "90"}};
  doc["doors"]["Alpha Door"]["NAME="] = "crow";
  doc["bbs"]["name"] = "Fjörd BBS";
  Result i = Run({"--import", "-"}, doc.dump());
  ASSERT_EQ(i.status, 0) << i.err;
  std::vector<std::string> saved = Lines(Ini());
  // Lines splits at LF, so the CR is taken off here; without that no whole-line comparison below
  // would match.
  for (auto& l : saved)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  auto has = [&](const std::string& l) { return std::find(saved.begin(), saved.end(), l) != saved.end(); };
  EXPECT_TRUE(has("nodes=3"));
  EXPECT_TRUE(has("node3 comport=3"));
  EXPECT_TRUE(has("node3=C:\\BBS\\NODE3\\DOOR.SYS"));
  // The JSON is UTF-8 and the file is code page 437, where ö is the single byte 0x94. The export
  // at the end of the test turns it back, so the name survives the way there and back.
  EXPECT_TRUE(has("bbs name=Fj\x94rd BBS")) << "the file holds code page 437";
  // A door's section as its screen saves it: every setting, the case rule applied.
  EXPECT_NE(Ini().find("[Alpha Door]\r\nNAME=CROW\r\nsysop color=green\r\n"), std::string::npos) << Ini();
  EXPECT_NE(Ini().find("[Beta Door]\r\nLIMIT=90\r\n"), std::string::npos) << Ini();
  Result again = Run({"--export"});
  EXPECT_EQ(json::parse(again.out)["bbs"]["name"], "Fjörd BBS");
}

TEST_F(Cli, ImportWaitsForNoOneAndSavesNothingWhileTarnsetIsOpen) {
  // The lock is taken by the test process itself, so the child sees a live holder whose process
  // number is getpid(). The import has to give up at once with status 1; one that waited would
  // hang, as nothing releases the lock while the child runs.
  ConfigLock open;  // as a TARNSET on the screens holds it
  auto held = open.Acquire((Prog() / "TARNVIK.INI").string());
  ASSERT_TRUE(held.ok() && *held == ConfigLock::State::Held);
  const std::string before = Ini();
  Result r = Run({"--import", "-"}, Run({"--export"}).out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("TARNVIK.INI is in use by another TARNSET (process " + std::to_string(getpid()) + " on " +
                       (ttyname(0) ? ttyname(0) : ttyname(1) ? ttyname(1) : ttyname(2) ? ttyname(2) : "no terminal") +
                       ", started "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Ini(), before);
  ASSERT_TRUE(open.Release().ok());
  // After the release the same import succeeds, which shows that the lock alone was in the way.
  EXPECT_EQ(Run({"--import", "-"}, Run({"--export"}).out).status, 0);
}

TEST_F(Cli, ImportWritesAFileThatIsNotThereYet) {
  // The export has to come first, since it needs the file that the next line removes.
  const std::string exported = Run({"--export"}).out;
  fs::remove(Prog() / "TARNVIK.INI");
  Result r = Run({"--import", "-"}, exported);
  EXPECT_EQ(r.status, 0) << r.err;
  // The default file's layout, holding every value given.
  std::string saved = Ini();
  for (const char* line : {"sysop=Ann Sysop\r\n", "node2=C:\\BBS\\NODE2\\DOOR.SYS\r\n",
                           "protocol batchname=C:\\BAT\\EXTSG.BAT\r\n", "cdtype filepath=C:\\CD\\NIGHTOWL\r\n",
                           "[Alpha Door]\r\nNAME=RAVEN\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line;
  // There was no earlier file, so there is nothing to back up and no TARNVIK.BAK may appear.
  EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.BAK"));
  // Exported again and imported over itself, it is what a Done saves.
  const std::string done = DoneWouldSave();
  // The first import builds on the default layout, the second on the file that the first one
  // wrote. Comparing with `done` shows that an import over its own result agrees with the
  // program's reader and writer.
  Result again = Run({"--import", "-"}, Run({"--export"}).out);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(Ini(), done);
}

TEST_F(Cli, ImportThatCannotSaveSaysSoWithStatusOne) {
  // Takes away every write permission. The input itself is fine, so the failure is one of saving
  // and the status is 1, not the 2 of a refused input.
  fs::permissions(Prog() / "TARNVIK.INI", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Ini();
  Result r = Run({"--import", "-"}, Run({"--export"}).out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(Ini(), before);
}

// A candidate checked in TARNVIK.INI's place (validate: 'tarnset --check %s'),
// with the live TARNVIK.DAT and drives; the live file is not read for it.
TEST_F(Cli, CheckOfACandidateFileNamesItAndLeavesTheLiveOneAlone) {
  std::vector<std::string> candidate = kCleanIni;
  candidate[9] = "node1 comport=7";
  const fs::path file = dir.path / "candidate.ini";
  std::ofstream(file, std::ios::binary) << CrLf(candidate);
  const std::string live = Ini();
  for (const std::string& from : {file.string(), std::string("-")}) {
    SCOPED_TRACE(from);
    Result r = Run({"--check", from}, from == "-" ? CrLf(candidate) : "");
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string name = from == "-" ? "standard input" : file.string();
    EXPECT_EQ(r.out, name + ":10: node1 comport: 7 is not 1-4\n");
  }
  // The form with an equals sign has to reach the same file as the form with a separate argument.
  EXPECT_EQ(Run({"--check=" + file.string()}).status, 1);
  EXPECT_EQ(Ini(), live);
  // The live file with the same fault in it says the same of TARNVIK.INI.
  std::ofstream(file, std::ios::binary) << CrLf(kCleanIni);
  // The candidate now holds kCleanIni, so the same command gives 0. That ties the earlier status
  // of 1 to the changed comport line and not to the way the file was named.
  EXPECT_EQ(Run({"--check", file.string()}).status, 0);
  Result missing = Run({"--check", (dir.path / "none.ini").string()});
  // A candidate that cannot be read gives 2, which keeps it apart from one that was read and has
  // problems, where the status is 1.
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read " + (dir.path / "none.ini").string()), std::string::npos) << missing.err;
}

// --dry-run (and --diff) show what the import would change and write nothing;
// the status says whether anything would change.
TEST_F(Cli, DryRunPrintsTheDiffAndWritesNothing) {
  const std::string before = Ini();
  json doc = json::parse(Run({"--export"}).out);
  doc["bbs"]["sysop"] = "Bob";
  for (const char* option : {"--dry-run", "--diff"}) {
    SCOPED_TRACE(option);
    Result r = Run({"--import", "-", option}, doc.dump());
    // Status 1 here says that the import would change something, in the manner of diff; 0 is left
    // for no difference and 2 for input that is refused.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("--- C:\\TARNVIK\\TARNVIK.INI\n+++ C:\\TARNVIK\\TARNVIK.INI (imported)\n"), std::string::npos)
        << r.out;
    // The old and new lines stand next to each other with line breaks around them, so the sysop
    // line is the one change at that place and has no CR left at its end.
    EXPECT_NE(r.out.find("\n-sysop=Ann Sysop\n+sysop=Bob\n"), std::string::npos) << r.out;
    EXPECT_EQ(Ini(), before);
    EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.BAK"));
    EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.TMP"));
  }
  // What Done would save is what the diff leads to: applied, it is the import.
  ASSERT_EQ(Run({"--import", "-"}, doc.dump()).status, 0);
  // Once the import is applied, the same input leaves no difference: the output is empty, without
  // even the two header lines.
  Result same = Run({"--import", "-", "--dry-run"}, doc.dump());
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");
  Result refused = Run({"--import", "-", "--dry-run"}, "{\"bbs\": 1}");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(Run({"--export", "--dry-run"}).status, 2) << "--dry-run goes with --import";
}

// Re-running a playbook must not rotate away the only real backup: an import
// that changes nothing writes nothing and says so. Values are stored the way
// the screens store them, so the same input twice changes nothing the second
// time, even when it is not in the stored form.
TEST_F(Cli, AnImportThatChangesNothingWritesNothing) {
  // The file as a Done saves it, so only the values can differ.
  const std::string done = DoneWouldSave();
  // kCleanIni is not necessarily laid out as the writer lays it out. Starting from the writer's
  // own text keeps layout out of the comparison, so the import has nothing to change unless a
  // value differs.
  std::ofstream(Prog() / "TARNVIK.INI", std::ios::binary) << done;
  std::ofstream(Prog() / "TARNVIK.BAK") << "the only real backup";
  json doc = json::parse(Run({"--export"}).out);
  // None of these three is in stored form, but each comes down to the value already there: c:\bat
  // to C:\BAT, c:\bbs\node1 to C:\BBS\NODE1\DOOR.SYS with the drop file from the bbs data line,
  // and z to Z. The comparison must therefore be made after the values are converted, not on the
  // raw input.
  doc["batch_directory"] = "c:\\bat";            // the protocol screen stores capitals
  doc["nodes"][0]["path"] = "c:\\bbs\\node1";    // the node screen names the drop file
  doc["protocols"][0]["menu_letter"] = "z";
  Result first = Run({"--import", "-"}, doc.dump());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("already holds this configuration; nothing written"), std::string::npos) << first.out;
  EXPECT_EQ(Slurp(Prog() / "TARNVIK.BAK"), "the only real backup");
  EXPECT_EQ(Ini(), done);

  // A real change follows, which does write the file and renew the backup. The second run with the
  // same document must leave both alone; if it saved again, the backup would become a copy of the
  // new file and the old configuration would be lost.
  doc["bbs"]["sysop"] = "Bob";
  ASSERT_EQ(Run({"--import", "-"}, doc.dump()).status, 0);
  const std::string saved = Ini(), backup = Slurp(Prog() / "TARNVIK.BAK");
  Result again = Run({"--import", "-"}, doc.dump());
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("nothing written"), std::string::npos);
  EXPECT_EQ(Ini(), saved);
  EXPECT_EQ(Slurp(Prog() / "TARNVIK.BAK"), backup);
}

// Members left out keep their values, as the manual says.
TEST_F(Cli, PartialRecordsMergeOverTheValuesThere) {
  // The length of the nodes list sets the number of nodes, while inside an entry only the members
  // given are changed. Node 1 gets a new baud rate and keeps its path, lock and port, and the
  // empty object keeps node 2 as it is.
  Result r = Run({"--import", "-"}, R"({"bbs": {"sysop": "Bob"}, "nodes": [{"baud": "LOCAL"}, {}]})");
  ASSERT_EQ(r.status, 0) << r.err;
  json doc = json::parse(Run({"--export"}).out);
  EXPECT_EQ(doc["bbs"]["sysop"], "Bob");
  EXPECT_EQ(doc["bbs"]["name"], "Night Owl BBS");
  EXPECT_EQ(doc["nodes"][0], json::parse(R"({"path": "C:\\BBS\\NODE1\\DOOR.SYS", "baud": "LOCAL",
                                             "lock": "LOCKED", "comport": "1"})"));
  EXPECT_EQ(doc["nodes"][1]["baud"], "AUTO");
  // A count of no nodes, which the node screen can store, comes back.
  ASSERT_EQ(Run({"--import", "-"}, R"({"nodes": []})").status, 0);
  doc = json::parse(Run({"--export"}).out);
  EXPECT_EQ(doc["nodes"], json::array());
  EXPECT_EQ(Run({"--import", "-"}, Run({"--export"}).out).status, 0);
}

// The sections of doors TARNVIK.DAT does not list travel with the export and
// come back on import elsewhere; what export emits import takes (an
// incomplete CD-ROM record, which a save drops, is not emitted).
TEST_F(Cli, ExportCarriesEverythingASaveKeepsAndImportTakesIt) {
  std::vector<std::string> ini = kCleanIni;
  ini[36] = "cdroms=2";
  // Put in before the line with the single blank that ends the [CDROMS] section, so it becomes the
  // second record. Its empty download level makes it incomplete, which is why the export below
  // gives one CD-ROM although cdroms= says 2.
  ini.insert(ini.begin() + 44, {"volume=V2", "cdrom name=Half", "cdrom drive letter=E", "view directory level=1",
                                "download level=", "cdtype filepath=C:\\CD", "cdtype=A"});
  ini.insert(ini.end(), {"[Old Door]", "TURNS=9", "log=C:\\OLD.LOG", ""});
  WriteIni(ini);
  Result e = Run({"--export"});
  ASSERT_EQ(e.status, 0) << e.err;
  json doc = json::parse(e.out);
  EXPECT_EQ(doc["cdroms"].size(), 1u);
  // The header keeps its brackets, and the blank line that ends the section is not one of its
  // lines.
  EXPECT_EQ(doc["unlisted_doors"],
            json::parse(R"([{"header": "[Old Door]", "lines": ["TURNS=9", "log=C:\\OLD.LOG"]}])"));

  // Without the file, the old section can only come from the JSON, so finding it again shows that
  // the export carried it.
  fs::remove(Prog() / "TARNVIK.INI");
  ASSERT_EQ(Run({"--import", "-"}, e.out).status, 0);
  EXPECT_NE(Ini().find("\r\n[Old Door]\r\nTURNS=9\r\nlog=C:\\OLD.LOG\r\n\r\n"), std::string::npos) << Ini();
  // Exporting once more gives an equal document, so nothing was lost or altered between the two
  // files.
  EXPECT_EQ(json::parse(Run({"--export"}).out), doc);
  // Given, the list replaces the sections there; left out, they stay.
  doc["unlisted_doors"] = json::array();
  ASSERT_EQ(Run({"--import", "-"}, doc.dump()).status, 0);
  EXPECT_EQ(Ini().find("[Old Door]"), std::string::npos);
}

// An import into a directory without TARNVIK.INI is the first run: the
// marker is written too, so the welcome does not play on every start.
TEST_F(Cli, ImportAsTheFirstRunWritesTheMarker) {
  const std::string exported = Run({"--export"}).out;
  fs::remove(Prog() / "TARNVIK.INI");
  ASSERT_FALSE(fs::exists(Prog() / "TARNVIK.KEY"));
  Result dry = Run({"--import", "-", "--dry-run"}, exported);
  // With no file there, everything counts as a change, so the status is 1. The old side of the
  // diff is /dev/null, and the dry run must not create the file.
  EXPECT_EQ(dry.status, 1);
  EXPECT_NE(dry.out.find("--- /dev/null\n"), std::string::npos) << dry.out;
  EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.INI"));
  ASSERT_EQ(Run({"--import", "-"}, exported).status, 0);
  EXPECT_TRUE(fs::exists(Prog() / "TARNVIK.INI"));
  const std::string key = Slurp(Prog() / "TARNVIK.KEY");
  // Ten characters of date and the two of CR LF make 12. The test checks the length and not the
  // date, so it does not depend on the day it runs.
  EXPECT_EQ(key.size(), 12u) << "MM-DD-YYYY and CR LF: " << key;
  // Kept as it is by later imports: it holds the date of the first set-up.
  std::ofstream(Prog() / "TARNVIK.KEY", std::ios::binary) << "01-02-1995\r\n";
  // Removing TARNVIK.INI makes the next import look like a first run again, now with a marker
  // already there, and it must keep the old date.
  fs::remove(Prog() / "TARNVIK.INI");
  ASSERT_EQ(Run({"--import", "-"}, exported).status, 0);
  EXPECT_EQ(Slurp(Prog() / "TARNVIK.KEY"), "01-02-1995\r\n");
}

// Every write to standard output is checked: a full disk is status 2 and a
// message, never a report lost with success.
TEST_F(Cli, AFullStandardOutputIsSaidWithStatusTwo) {
  std::vector<std::string> ini = kCleanIni;
  ini[9] = "node1 comport=7";  // so --check has a report to lose
  WriteIni(ini);
  json doc = json::parse(Run({"--export"}).out);
  // Changes a value so that the dry run has a diff to print; with the document unchanged it would
  // print nothing and never meet the full device.
  doc["bbs"]["sysop"] = "Bob";
  const struct {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {{{"--export"}, ""},     {{"--check"}, ""},   {{"--help"}, ""},
               {{"--version"}, ""},    {{"--import", "-", "--dry-run"}, doc.dump()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // On Linux every write to /dev/full fails with ENOSPC, while opening it succeeds. The check
    // and the dry run would end with 1 if their output could be written, so the 2 below comes from
    // the failed write.
    Result r = Run(c.args, c.input, {}, "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write to standard output: No space left on device"), std::string::npos) << r.err;
  }
}

// A read that fails part-way is no end of the file: every verb says which
// file and why and ends with 2, and nothing is saved over it.
TEST_F(Cli, ReadFaultsGiveStatusTwo) {
  // Made while both files can still be read, so the import below gets valid input and can fail
  // only through the read fault.
  const std::string exported = Run({"--export"}).out;
  for (const char* name : {"TARNVIK.INI", "TARNVIK.DAT"}) {
    SCOPED_TRACE(name);
    const std::string before = Slurp(Prog() / name);
    {
      // The inner block limits how long the file is faulty. The comparison after it needs a
      // readable file again.
      ReadFaultFile faulty((Prog() / name).string());
      if (!faulty.ok()) GTEST_SKIP() << "needs root to make a file that cannot be read";
      for (const std::vector<std::string>& args :
           {std::vector<std::string>{"--check"}, {"--export"}, {"--import", "-"}}) {
        // The three verbs get the same input; it matters to the import alone.
        Result r = Run(args, exported);
        EXPECT_EQ(r.status, 2) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(std::string("cannot read C:\\TARNVIK\\") + name + ": read fault"), std::string::npos)
            << args[0] << ": " << r.err;
        EXPECT_EQ(r.out, "") << args[0];
      }
    }
    EXPECT_EQ(Slurp(Prog() / name), before);
    EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.BAK"));
  }
}

// An empty TARNVIK.INI (touched by a tool) loses nothing it was given.
TEST_F(Cli, ImportIntoAnEmptyFileSavesEveryValue) {
  const std::string exported = Run({"--export"}).out;
  // Opening with trunc and closing at once leaves a file of no bytes, which is a different case
  // from no file at all: TARNVIK.INI is there but has no sections to put values into.
  std::ofstream(Prog() / "TARNVIK.INI", std::ios::trunc);
  Result r = Run({"--import", "-"}, exported);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Run({"--export"}).out, exported);
  EXPECT_EQ(Ini(), DoneWouldSave());
}

// The lock is never skipped: what cannot be a lock file stops the import.
TEST_F(Cli, ImportStopsAtALockFileItCannotUse) {
  const std::string before = Ini();
  // The link points at a name that does not exist. A program that opened the lock file for
  // creation through the link would make ELSEWHERE, so its absence below shows that the link was
  // not followed.
  fs::create_symlink(dir.path / "ELSEWHERE", Prog() / "TARNVIK.LCK");
  Result r = Run({"--import", "-"}, Run({"--export"}).out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("TARNVIK.LCK is a symbolic link; no lock is taken through a link: remove it to go on"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir.path / "ELSEWHERE"));
  EXPECT_EQ(Ini(), before);
}

// One input that an import has to refuse. Either `raw` is the complete text and `pointer` and
// `value` are not used, or `raw` is null and `value` is put at `pointer` in a fresh export, so
// that everything else in the document is valid.
struct Refusal {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  const char* raw;      // the whole input, or null to change the export
  const char* pointer;  // where the change goes
  json value;
  const char* message;  // what stderr must hold
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. It makes a failing case show its name instead of a dump of the object's bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Joins the Cli fixture with the parameter, so each case starts from a tree of its own.
class ImportRefusal : public Cli, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ImportRefusal, NamesThePlaceAndWritesNothing) {
  const Refusal& c = GetParam();
  std::string input;
  if (c.raw) {
    input = c.raw;
  } else {
    json doc = json::parse(Run({"--export"}).out);
    // Writing through a JSON pointer creates what is not there yet: /bbs/colour adds a member, and
    // /unlisted_doors/0 adds the first entry to an empty list. Broken UTF-8 and members given
    // twice cannot be made this way, since dump() throws on the first and a JSON object holds each
    // name once; those cases use `raw`.
    doc[json::json_pointer(c.pointer)] = c.value;
    input = doc.dump();
  }
  const std::string before = Ini();
  Result r = Run({"--import", "-"}, input);
  EXPECT_EQ(r.status, 2);
  // The message has to name the place in the input as well as the reason, and the line after it
  // has to say that the file was not changed.
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TARNVIK.INI not changed"), std::string::npos) << r.err;
  EXPECT_EQ(Ini(), before);
  EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.BAK"));
  EXPECT_FALSE(fs::exists(Prog() / "TARNVIK.TMP"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRefusal,
    ::testing::Values(
        Refusal{"ComPort", nullptr, "/nodes/1/comport", 7, "nodes[1].comport: 7 is not 1-4"},
        Refusal{"ComPortText", nullptr, "/nodes/0/comport", "0", "nodes[0].comport: 0 is not 1-4"},
        Refusal{"Baud", nullptr, "/nodes/0/baud", "14400", "nodes[0].baud: 14400 is not a baud rate"},
        Refusal{"Lock", nullptr, "/nodes/0/lock", "open", "nodes[0].lock: open is not a port lock"},
        Refusal{"PathTooLong", nullptr, "/nodes/0/path", std::string(39, 'X') + "DOOR.SYS",
                "nodes[0].path: longer than 46 characters (47)"},
        Refusal{"NodeNotAnObject", nullptr, "/nodes/0", "node", "nodes[0]: expected an object, found string"},
        Refusal{"TooManyNodes", nullptr, "/nodes",
                json(100, {{"path", ""}, {"baud", "AUTO"}, {"lock", "LOCKED"}, {"comport", "1"}}),
                "nodes: 100 entries; the table takes 0-99"},
        Refusal{"ThreeComPorts", nullptr, "/comports", json(3, {{"irq", "4"}, {"base", "03F8"}}),
                "comports: 3 entries; the table takes 4"},
        Refusal{"Irq", nullptr, "/comports/2/irq", "16", "comports[2].irq: 16 is not 1-15"},
        Refusal{"Base", nullptr, "/comports/3/base", "3F8", "comports[3].base: 3F8 is not four hexadecimal digits"},
        Refusal{"BbsType", nullptr, "/bbs/type", "Maximus", "bbs.type: Maximus is not a BBS type"},
        Refusal{"DropFile", nullptr, "/bbs/data", "USER.TXT", "bbs.data: USER.TXT is not a supported drop file"},
        Refusal{"SysopTooLong", nullptr, "/bbs/sysop", std::string(26, 's'), "bbs.sysop: longer than 25"},
        Refusal{"NumberForText", nullptr, "/bbs/name", 42, "bbs.name: expected a text, found number"},
        Refusal{"UnknownMember", nullptr, "/bbs/colour", "blue", "bbs.colour: not a member of this record"},
        Refusal{"UnknownTop", nullptr, "/modems", json::array(), "modems: not a member"},
        Refusal{"LineBreakInValue", nullptr, "/bbs/name", "Owl\r\nsysop=Mallory",
                "bbs.name: holds a line break"},
        Refusal{"NotCodePage437", nullptr, "/bbs/name", "Owl \xe2\x82\xac", "bbs.name: holds a character that code "
                                                                            "page 437 lacks"},
        Refusal{"MenuLetter", nullptr, "/protocols/0/menu_letter", "#", "protocols[0].menu_letter: # is not one"},
        Refusal{"MenuLetterTwiceInLowerCase", nullptr, "/protocols/1/menu_letter", "z",
                "protocols[1].menu_letter: Z is protocols[0]'s too"},
        Refusal{"MenuLetterTwice", nullptr, "/protocols/1/menu_letter", "Z",
                "protocols[1].menu_letter: Z is protocols[0]'s too"},
        Refusal{"TenProtocols", nullptr, "/protocols",
                json(10, {{"type", ""}, {"menu_letter", ""}, {"batch_name", ""}}),
                "protocols: 10 entries; the table takes 0-9"},
        Refusal{"BatchDirectoryType", nullptr, "/batch_directory", json::array(),
                "batch_directory: expected a text, found array"},
        Refusal{"Level", nullptr, "/cdroms/0/view_level", "ten", "cdroms[0].view_level: TEN is not a number"},
        Refusal{"Escape", nullptr, "/bbs/version", "6\x1b[2J", "bbs.version: holds the control character ESC (27)"},
        Refusal{"CtrlZ", nullptr, "/bbs/sysop", "Ann\x1a", "bbs.sysop: holds the control character Ctrl-Z (26)"},
        Refusal{"Nul", nullptr, "/nodes/1/path", std::string("C:\\N\0\\DOOR.SYS", 14),
                "nodes[1].path: holds the control character NUL (0)"},
        Refusal{"TabInADoorValue", nullptr, "/doors/Alpha Door/NAME=", "A\tB",
                "doors[\"Alpha Door\"][\"NAME=\"]: holds the control character TAB (9)"},
        Refusal{"UnlistedHeader", nullptr, "/unlisted_doors/0", {{"header", "Old Door"}, {"lines", json::array()}},
                "unlisted_doors[0].header: Old Door is not a section header"},
        Refusal{"UnlistedOwnHeader", nullptr, "/unlisted_doors/0", {{"header", "[cdroms]"}},
                "unlisted_doors[0].header: [cdroms] is the program's own section"},
        Refusal{"UnlistedLineOpensASection", nullptr, "/unlisted_doors/0",
                {{"header", "[Old Door]"}, {"lines", {"A=1", "[BBS]"}}},
                "unlisted_doors[0].lines[1]: starts with [, which would begin a section of its own"},
        Refusal{"IncompleteCdrom", nullptr, "/cdroms/0/type_file_path", "",
                "cdroms[0].type_file_path: empty; a save keeps only whole records"},
        Refusal{"DiskType", nullptr, "/cdroms/0/type", "Z", "cdroms[0].type: Z is not a disk type"},
        Refusal{"Drive", nullptr, "/cdroms/0/drive_letter", "EE", "cdroms[0].drive_letter: EE is not a drive letter"},
        Refusal{"UnlistedDoor", nullptr, "/doors/Old Door", {{"X=", "1"}},
                "doors[\"Old Door\"]: not a door TARNVIK.DAT lists"},
        Refusal{"UnknownSetting", nullptr, "/doors/Alpha Door/COLOUR=", "red",
                "doors[\"Alpha Door\"][\"COLOUR=\"]: not a setting of this door"},
        Refusal{"DoorValueTooLong", nullptr, "/doors/Alpha Door/NAME=", "ABCDEFGHIJK",
                "doors[\"Alpha Door\"][\"NAME=\"]: longer than 10 characters (11)"},
        Refusal{"Truncated", "{\"bbs\": {\"name\": \"Owl", nullptr, nullptr, "not valid JSON: parse error at line 1"},
        Refusal{"Empty", "", nullptr, nullptr, "not valid JSON"},
        Refusal{"NotAnObject", "[1, 2]", nullptr, nullptr, "(top): expected an object, found array"},
        Refusal{"DeeplyNested", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
                nullptr, nullptr, "nested deeper than 16 levels"},
        Refusal{"BadUtf8", "{\"bbs\": \"\xff\"}", nullptr, nullptr, "not valid JSON"},
        // Numbers no double holds: the parser's own exception, once uncaught.
        Refusal{"HugeNumber", "1e400", nullptr, nullptr, "line 1, column 1: the number 1e400 is out of range"},
        Refusal{"HugeNumberInAnArray", "[1e309]", nullptr, nullptr, "column 2: the number 1e309 is out of range"},
        Refusal{"HugeExponent", "88E+222222222", nullptr, nullptr, "the number 88E+222222222 is out of range"},
        Refusal{"HugeNumberAsAValue", "{\"nodes\": [{\"comport\":\n 1e400}]}", nullptr, nullptr,
                "line 2, column 2: the number 1e400 is out of range"},
        Refusal{"MemberTwice", "{\"bbs\": {\"sysop\": \"Ann\", \"sysop\": \"Eve\"}}", nullptr, nullptr,
                "bbs: member \"sysop\" given twice"},
        Refusal{"MemberTwiceAtTheTop", "{\"bbs\": {}, \"bbs\": {}}", nullptr, nullptr,
                "(top): member \"bbs\" given twice"},
        Refusal{"MemberTwiceInANode", "{\"nodes\": [{}, {\"lock\": \"LOCKED\", \"lock\": \"NO LOCK\"}]}", nullptr,
                nullptr, "nodes[1]: member \"lock\" given twice"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

TEST_F(Cli, HugeInputIsRefused) {
  const std::string before = Ini();
  // 17 shifted left by 20 is 17 MiB, just above the limit of 16. The JSON is valid, so size is the
  // reason looked for and not a parse error.
  std::string huge = "{\"bbs\": {\"name\": \"" + std::string(17u << 20, 'x') + "\"}}";
  Result r = Run({"--import", "-"}, huge);
  EXPECT_EQ(r.status, 2);
  // Shows only the first 200 characters on failure, in case the program echoed its input.
  EXPECT_NE(r.err.find("larger than 16 MiB"), std::string::npos) << r.err.substr(0, 200);
  EXPECT_EQ(Ini(), before);
}

// Under TARNVIK_DRIVES, --check says what the DOSBox file's lines leave to
// say, with the file and the line: a mount DOSBox refuses, a relative path
// (from where DOSBox starts, taken to be TARNSET's working directory), a
// drive TARNSET cannot use, and a program directory DOS cannot type.
TEST(CliDosbox, CheckNamesTheDosboxLinesBehindTheDrives) {
  // Uses no fixture, because the drives come from a DOSBox file and TARNVIK is a host path, with
  // no TARNVIK_DRIVE_ variable set.
  TempDir d;
  // The directory under the mounted one has a blank and a comma in its name. DOS drops the blank
  // and shortens the rest to six characters and ~1, so "My BBS,dir" becomes MYBBS,~1, and the
  // comma is still in it.
  const fs::path prog = d.path / "bbs" / "My BBS,dir" / "TARNVIK";
  fs::create_directories(prog);
  {
    // The braces close the stream, and so write the file out, before the program is started below.
    std::ofstream dat(prog / "TARNVIK.DAT", std::ios::binary);
    for (const auto& l : kDoorFile) dat << l << "\r\n";
  }
  std::ofstream(prog / "TARNVIK.INI", std::ios::binary) << "[Tarnvik]\r\n";
  // 1474560 bytes are 2880 sectors of 512, the size of a 1.44 MB floppy disk.
  std::string floppy(1474560, '\0');
  floppy[22] = 9;  // sectors per FAT: DOSBox mounts it
  std::ofstream(d.path / "floppy.img", std::ios::binary) << floppy;
  // Relative to the test's working directory, which the child inherits, so the program resolves
  // the path to the same place.
  const std::string rel = fs::relative(d.path / "bbs", fs::current_path()).string();
  std::ofstream(d.path / "dosbox.conf") << "[autoexec]\nmount c " << rel << "\nmount d /no/such/dir\nimgmount a \""
                                        << (d.path / "floppy.img").string() << "\" -t floppy\n";
  Result r = RunTarnset(d.path, {"--check"},
                        {"TARNVIK_DRIVES=" + (d.path / "dosbox.conf").string(), "TARNVIK=" + (prog / "TARNVIK.INI").string()});
  const std::string conf = (d.path / "dosbox.conf").string();
  // One message for each mount line and one for the program directory. They are looked for singly,
  // so other findings about the nearly empty TARNVIK.INI do not matter.
  for (const std::string& want :
       {conf + ":2: C: " + rel + " is relative: DOSBox finds it from the directory it is started in",
        conf + ":3: mount d /no/such/dir: DOSBox refuses it (directory /no/such/dir does not exist)",
        conf + ":4: A: is a floppy disk image, which TARNSET cannot read; TARNSET leaves it alone",
        std::string("TARNVIK.INI: TARNVIK: the doors cannot reach ") + prog.string() + "/: DOS sees it as C:\\MYBBS,~1\\TARNVIK"})
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out << r.err;
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace tarn::test
