// TARNSET against DOSBox 0.74 itself: a table of configurations and host
// trees, each run once in DOSBox (headless) with DOSPROBE.COM, our own DOS
// program, printing what DOS programs see: labels, the first entries of a
// directory, files read by their DOS names. TARNSET's file services run the
// same script on the same configuration; the two must agree case by case,
// and so must the CD-ROM label TARNSET stores with the one the doors read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dosfs.h"
#include "screens/disc_label.h"
#include "support/dos_script.h"
#include "support/temp_dir.h"

namespace tarn::test {
namespace {

// The name is also the key: it goes into the probe's script as a "# name" line, and both sides'
// answers are looked up by it, so it must be unique within a run. The lines of a run's cases end
// up in one [autoexec], so a case must use drive letters of its own, and not P, which holds the
// probe. A case with an empty script only adds its lines and is not compared.
struct Case {
  Case(std::string n, std::vector<std::string> l, std::vector<std::string> s, std::string instead = {})
      : name(std::move(n)), lines(std::move(l)), script(std::move(s)), tarnsetInstead(std::move(instead)) {}
  std::string name;
  // [autoexec] lines: "@T" is the run's folder, "@DOS{rel}" the DOS path
  // TARNSET gives the host file rel in it.
  std::vector<std::string> lines;
  std::vector<std::string> script;  // probe commands
  // A drive TARNSET cannot read: what it says instead of what DOSBox shows.
  std::string tarnsetInstead;
};

// One DOSBox session: tree builds the host files first, then the cases share one configuration and
// are asked in their order here.
struct DosboxRun {
  std::string name;
  std::function<void(const TempDir&)> tree;
  std::vector<Case> cases;
};

// The search goes on after the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, since an empty string is found at every position and the loop
// would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// The command's exit status, or -1 when the shell could not be started or was ended by a signal,
// so a caller comparing with 0 sees those as failures too.
int Shell(const std::string& cmd) {
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// genisoimage's default label is CDROM: blanks make a disc without one.
void ClearVolumeId(const std::string& iso) {
  // Opening for both reading and writing keeps the image's contents; opening for writing alone
  // would empty the file.
  std::fstream f(iso, std::ios::in | std::ios::out | std::ios::binary);
  // ISO 9660 keeps its primary volume descriptor in sector 16 of 2048 bytes, with the 32-byte
  // volume identifier at byte 40 of it: 16 * 2048 + 40 = 32808. Blanks are that field's padding,
  // so 32 of them read as no label.
  f.seekp(16 * 2048 + 40);
  f << std::string(32, ' ');
}

// The image in raw 2352-byte sectors (sync, header, data, no ECC), with its CUE sheet.
void RawBinAndCue(const std::string& iso, const std::string& bin, const std::string& cue) {
  std::ifstream in(iso, std::ios::binary);
  std::ofstream out(bin, std::ios::binary);
  std::string sector(2048, '\0');
  // The loop ends at the first read that does not fill a whole sector, so a shorter tail would not
  // be written.
  for (unsigned lba = 0; in.read(sector.data(), 2048); ++lba) {
    std::string raw(2352, '\0');
    // The sync pattern is a zero byte, ten 0xff and a zero byte; bytes 0 and 11 are zero already.
    for (int i = 1; i <= 10; ++i) raw[i] = '\xff';
    // A sector's header address counts from two seconds before the data, at 75 frames a second.
    // Sector 16 is frame 166, so minute 0, second 2, frame 16, written in BCD as 00 02 16.
    unsigned frame = lba + 150;
    auto bcd = [](unsigned v) { return static_cast<char>((v / 10) << 4 | (v % 10)); };
    raw[12] = bcd(frame / 75 / 60);
    raw[13] = bcd(frame / 75 % 60);
    raw[14] = bcd(frame % 75);
    raw[15] = 1;
    // 12 sync bytes and 4 header bytes come before the data. The 288 bytes after it, where a real
    // disc has its checksums, stay zero: 16 + 2048 + 288 = 2352.
    raw.replace(16, 2048, sector);
    out << raw;
  }
  // The sheet names the BIN without its folder, so the two files must lie side by side.
  std::ofstream(cue) << "FILE \"" << bin.substr(bin.rfind('/') + 1) << "\" BINARY\r\n  TRACK 01 MODE1/2352\r\n"
                     << "    INDEX 01 00:00:00\r\n";
}

// A 1.44 MB FAT12 floppy holding one file, the way FORMAT leaves one.
std::string FloppyImage() {
  // 2880 sectors of 512 bytes, the same total that goes into the boot sector below.
  std::string img(1474560, '\0');
  auto put16 = [&img](size_t at, unsigned v) {
    img[at] = static_cast<char>(v & 0xff);
    img[at + 1] = static_cast<char>(v >> 8);
  };
  // The boot sector's parameter block, words low byte first: 512-byte sectors, one per cluster, 1
  // reserved sector, 2 FATs of 9 sectors, 224 root entries, 2880 sectors in all, 18 to a track, 2
  // heads. The offsets further down follow from these numbers and must change with them.
  img[0] = '\xeb';
  img[1] = 0x3c;
  img[2] = '\x90';
  img.replace(3, 8, "MSDOS5.0");
  put16(11, 512);
  img[13] = 1;
  put16(14, 1);
  img[16] = 2;
  put16(17, 224);
  put16(19, 2880);
  img[21] = '\xf0';
  put16(22, 9);
  put16(24, 18);
  put16(26, 2);
  img[510] = 0x55;
  img[511] = '\xaa';
  for (size_t fat : {512u, 512u + 9 * 512u}) img.replace(fat, 3, "\xf0\xff\xff");
  // The root directory follows the reserved sector and both FATs: 1 + 2 * 9 = 19.
  size_t root = 512 * 19;
  img.replace(root, 11, "FLOPPY  TXT");
  img[root + 11] = 0x20;
  // The entry's first cluster is 2, the first one of the data area; the size of 6 set next must
  // match the length of the text written there.
  put16(root + 26, 2);
  img[root + 28] = 6;
  // 224 root entries of 32 bytes fill 14 sectors, so the data starts at sector 19 + 14 = 33.
  size_t data = 512 * 33;
  img.replace(data, 6, "floppy");
  // FAT12 entries take a byte and a half, so entry 2 starts at byte 3: 0xff there and the low half
  // of byte 4 make 0xfff.
  img[512 + 3] = '\xff';  // cluster 2: the end of its chain
  img[512 + 4] = 0x0f;
  return img;
}

// The label the doors store for a CD, from the probe's answers to their two
// searches: the label entry with its ninth character dropped, else the
// title's first seven characters and the byte sum of the first entry.
std::string DoorsLabel(const std::string& lines, char drive, const std::string& title) {
  // An entry line does not say which search it answers, so which keeps the last F line seen. That
  // line is compared whole: the commands must be spelled as CdScript spells them, and the lines
  // must come without a carriage return. Only the first entry of each search counts.
  std::istringstream in(lines);
  std::string line, label, first;
  std::string which;
  while (std::getline(in, line)) {
    if (line.rfind("F ", 0) == 0) {
      which = line;
    } else if (line.rfind("E ", 0) == 0 && which == std::string("F 08 1 ") + drive + ":\\*.*" && label.empty()) {
      // The name starts at column 17 when the size has one digit and date and time have four each:
      // 2 + 3 + 2 + 5 + 5 characters come before it.
      label = line.substr(17);
    } else if (line.rfind("E ", 0) == 0 && which == std::string("F 17 1 ") + drive + ":*" && first.empty()) {
      first = line;
    }
  }
  // DOS returns a label in the form of a file name, with a dot after eight characters:
  // "SHAREWAR.E95" becomes "SHAREWARE95", while one of eight or fewer stays as it is.
  if (label.size() > 8) label.erase(8, 1);
  if (!label.empty()) return label;
  std::string text;
  if (!first.empty()) {
    unsigned size = 0, date = 0, time = 0;
    char name[64] = {};
    // The bracket format takes the rest of the line, blanks included, and 63 leaves room for the
    // terminator.
    std::sscanf(first.c_str(), "E %*x %u %x %x %63[^\n]", &size, &date, &time, name);
    char buf[96];
    // DOS packs the date as year since 1980, month and day in 7, 4 and 5 bits, and the time as
    // hours, minutes and two-second steps in 5, 6 and 5. README.TXT of 8 bytes with date 5A6E and
    // time 6B4F gives "README.TXT03-14-202513:26:30 8". The spacing matters, because each byte of
    // this text enters the sum.
    std::snprintf(buf, sizeof buf, "%s%02u-%02u-%04u%02u:%02u:%02u %u", name, (date >> 5) & 15, date & 31,
                  1980 + (date >> 9), time >> 11, (time >> 5) & 63, 2 * (time & 31), size);
    text = buf;
  } else {
    // With no entry at all the sum is that of one blank, 32: "Night Owl 12" then gives "NIGHT
    // O:32".
    text = " ";
  }
  unsigned sum = 0;
  // Read as unsigned, so that name bytes above 127 add their full value.
  for (unsigned char c : text) sum += c;
  // The stars fill up a short title: "Owl" gives "OWL****".
  std::string prefix = (title + "*******").substr(0, 7);
  for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return prefix + ":" + std::to_string(sum % 256);
}

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

// DOSBox, headless, runs DOSPROBE.COM on the script with the configuration
// written in t; `answers` gets what it printed, case by case.
void AskDosbox(TempDir& t, const std::string& script, std::map<std::string, std::string>& answers) {
  // The ASSERT macros can only leave a function that returns nothing, so the answers go out
  // through the reference, which is set on the last line alone. The caller has to check for a
  // fatal failure before using them.
  t.Write("p/IN.TXT", script);
  {
    std::ifstream probe(DOSPROBE_COM, std::ios::binary);
    std::stringstream bytes;
    bytes << probe.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << DOSPROBE_COM;
    t.Write("p/DOSPROBE.COM", bytes.str());
  }
  // Headless, in its own home, from the folder relative paths start in,
  // and never longer than a minute.
  std::string cmd = "cd '" + t.Str("start") + "' && HOME='" + t.Str("home") +
                    "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 60 dosbox -conf '" +
                    t.Str("dosbox.conf") + "' >'" + t.Str("dosbox.log") + "' 2>&1";
  // When the minute runs out, timeout returns a status other than 0, so a hanging DOSBox fails
  // here with its log.
  ASSERT_EQ(Shell(cmd), 0) << t.Read("dosbox.log");
  // DOSBox can end normally without the probe having run, so its output file is checked
  // separately.
  ASSERT_TRUE(t.Exists("p/OUT.TXT")) << t.Read("dosbox.log");
  if (std::getenv("TARNSET_DIFF_SHOW")) std::fputs(t.Read("p/OUT.TXT").c_str(), stderr);  // what DOSBox answered
  answers = ScriptCases(t.Read("p/OUT.TXT"));
}

// Each case TARNSET answered as DOSBox did (or as the case says instead),
// and the label TARNSET stores is the one the doors read.
void ExpectSameAnswers(const DosboxRun& run, DosFs& fs, std::map<std::string, std::string>& tarnset,
                       std::map<std::string, std::string>& dosbox) {
  for (const Case& c : run.cases) {
    if (c.script.empty()) continue;
    SCOPED_TRACE(c.name + "\n" + Lines(c.lines));
    if (!c.tarnsetInstead.empty()) {
      EXPECT_EQ(tarnset[c.name], c.tarnsetInstead);
      // Guards the exception itself: once DOSBox gives this same answer, the case no longer needs
      // one.
      EXPECT_NE(dosbox[c.name], c.tarnsetInstead) << "DOSBox cannot read it either";
      continue;
    }
    EXPECT_EQ(tarnset[c.name], dosbox[c.name]);
    for (const std::string& s : c.script) {
      // This search marks a case that asks for a CD label; the drive letter follows the seven
      // characters of the prefix. Both sides get the same title, since a label made up from the
      // title depends on it.
      if (s.rfind("F 17 1 ", 0) != 0) continue;
      EXPECT_EQ(ReadDiscLabel(fs, std::string(1, s[7]), "Night Owl 12"),
                DoorsLabel(dosbox[c.name], s[7], "Night Owl 12"));
    }
  }
}

// Builds the tree, writes the configuration, lets DOSBox answer the whole script in one session,
// then puts the same commands to DosFs case by case and compares.
void RunAgainstDosbox(const DosboxRun& run) {
  SCOPED_TRACE(run.name);
  TempDir t;
  run.tree(t);
  t.Mkdir("home");
  t.Mkdir("start");
  // P: is mounted ahead of the cases' lines and holds the probe with its input and output.
  std::string autoexec = "mount p \"" + t.Str("p") + "\"\n", script;
  for (const Case& c : run.cases) {
    for (const auto& l : c.lines) autoexec += Replace(l, "@T", t.Str()) + "\n";
    script += "# " + c.name + "\n" + Lines(c.script);
  }
  std::map<std::string, std::string> env = {{"TARNVIK_DRIVES", t.Str("dosbox.conf")}, {"HOME", t.Str("home")}};
  // Holds env by reference, so variables added for a case further down are seen by lookups made
  // after that.
  auto getenv = [&env](const std::string& n) -> std::optional<std::string> {
    auto it = env.find(n);
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  // Uses autoexec as it stands at the call. The probe comes after the cases' lines, so it sees
  // their mounts, and exit ends DOSBox.
  auto writeConf = [&] {
    t.Write("dosbox.conf", "[sdl]\nfullscreen=false\n[cpu]\ncycles=max\n[autoexec]\n" + autoexec +
                               "p:\\dosprobe.com p:\\in.txt p:\\out.txt\nexit\n");
  };
  // Written before the @DOS{} names are filled in, because DosFs needs the mounts on disk to turn
  // a host file into a DOS path; the call after the loop writes the finished text.
  writeConf();
  for (size_t at; (at = autoexec.find("@DOS{")) != std::string::npos;) {
    size_t end = autoexec.find('}', at);
    DosFs names(getenv, t.Str("start"));
    auto dos = names.DosPath(t.Str(autoexec.substr(at + 5, end - at - 5)));
    ASSERT_TRUE(dos) << autoexec.substr(at, end - at + 1);
    autoexec.replace(at, end - at + 1, *dos);
  }
  writeConf();
  std::map<std::string, std::string> dosbox;
  ASSERT_NO_FATAL_FAILURE(AskDosbox(t, script, dosbox));

  DosFs fs(getenv, t.Str("start"));
  ASSERT_TRUE(fs.DrivesRead().ok()) << fs.DrivesRead().error().reason;
  std::map<std::string, std::string> tarnset;
  for (const Case& c : run.cases) {
    if (c.script.empty()) continue;
    for (std::string l : c.lines) {
      if (l.rfind("set ", 0) != 0) continue;
      size_t eq = l.find('=');
      // The value is taken from autoexec, where @T and @DOS{} are already replaced, not from the
      // case's own line. For "set TARNVIK=..." eq is 11: the search is for "set TARNVIK=", the
      // name is the 7 characters from 4, and the value runs to the end of the line. The first
      // match wins, so a run should set a variable once.
      size_t at = autoexec.find(l.substr(0, eq + 1));
      env[l.substr(4, eq - 4)] = autoexec.substr(at + eq + 1, autoexec.find('\n', at) - at - eq - 1);
    }
    tarnset[c.name] = ScriptCases(RunDosScript(fs, "# " + c.name + "\n" + Lines(c.script), getenv))[c.name];
  }
  ExpectSameAnswers(run, fs, tarnset, dosbox);
}

// A missing tool fails the test instead of skipping it; the caller must return on false.
bool DosboxAround() {
  if (!Have("dosbox") || !Have("genisoimage")) {
    ADD_FAILURE() << "dosbox and genisoimage are needed (scripts/deps.sh installs them)";
    return false;
  }
  return true;
}

// Two searches of the doors for a CD's label, and a look at its root.
std::vector<std::string> CdScript(char d) {
  std::string x(1, d);
  // The first two commands are the ones DoorsLabel looks for, letter by letter, and the second
  // also starts the label check in ExpectSameAnswers.
  return {"F 08 1 " + x + ":\\*.*", "F 17 1 " + x + ":*", "F 3F 12 " + x + ":\\*.*"};
}

TEST(DosboxDiff, DirectoriesLabelsAndMountRules) {
  if (!DosboxAround()) return;
  DosboxRun run{"directories",
          [](const TempDir& t) {
            t.Write("bbs/LongDirectoryName/filelists.txt", "long\r\n");
            t.Write("bbs/LongDirectoryName/FILELISTS.TXT.BAK", "bak\r\n");
            // Two folders that differ only in case, which needs a host file system that tells them
            // apart; DOS must reach both by different names.
            t.Write("bbs/Tarnvik/ID.TXT", "Tarnvik\r\n");
            t.Write("bbs/tarnvik/ID.TXT", "tarnvik\r\n");
            t.Write("bbs/TarnvikDoors/TARNVIK.INI", "[Tarnvik]\r\nbbsname=Night Owl\r\n");
            t.Write("bbs/a b.txt", "blank\r\n");
            t.Write("bbs/.hidden", "dot\r\n");
            t.Write("bbs/multi.dot.name.txt", "dots\r\n");
            t.Write("bbs/x,y.txt", "comma\r\n");
            t.Write("bbs/README.TXT", "readme\r\n");
            // A real file already bears the name that LongDirectory beside it would get as its
            // alias.
            t.Write("bbs/dup/LONGDI~1", "literal\r\n");
            t.Write("bbs/dup/LongDirectory", "aliased\r\n");
            // Twelve names with the same beginning take the alias numbers past 9, where the stem
            // gets shorter, as in LONGF~10.TXT.
            for (int i = 1; i <= 12; ++i) t.Write("bbs/many/longfilename" + std::to_string(i) + ".txt", std::to_string(i));
            // Under start, the folder DOSBox is run from, because this case mounts the relative
            // path cd.
            t.Write("start/cd/DISC.TXT", "on the CD\r\n");
            t.Write("cd2/Y.TXT", "y\r\n");
            t.Write("cd3/Z.TXT", "z\r\n");
            for (const char* d : {"plain", "plain2", "plain3", "plain4", "plain5"}) t.Write(std::string(d) + "/PLAIN.TXT", d);
            t.Write("file.txt", "not a directory");
          },
          {
              {"long names under a plain mount: aliases, order, case pairs, names DOS cannot type",
               {"mount c \"@T/bbs\"", "set TARNVIK=@DOS{bbs/TarnvikDoors/TARNVIK.INI}"},
               {"F 08 1 C:\\*.*", "F 37 40 C:\\*.*", "F 37 20 C:\\LONGDI~1\\*.*", "F 37 20 C:\\MANY\\*.*",
                "T C:\\LONGDI~1\\FILELI~1.TXT", "T C:\\LONGDI~1\\FILELISTS.TXT", "T C:\\TARNVIK\\ID.TXT",
                "T C:\\TARNVI~1\\ID.TXT", "T C:\\A B.TXT", "T C:\\AB~1.TXT", "T C:\\X,Y.TXT", "T C:\\MULTI.DOT.NAME.TXT",
                "T C:\\MANY\\LONGF~10.TXT", "T C:\\TARNVIKDOORS\\TARNVIK.INI", "V TARNVIK", "F 37 9 C:\\DUP\\*.*",
                "T C:\\DUP\\LONGDI~1"}},
              {"a -t cdrom directory without a label, relative to where DOSBox starts",
               {"mount d cd -t cdrom"},
               CdScript('D')},
              {"a CD label keeps its case", {"mount e \"@T/cd2\" -t cdrom -label NightOwl"}, CdScript('E')},
              {"a CD label of ten and one", {"mount f \"@T/cd3\" -t cdrom -label ABCDEFGHIJ.K"}, CdScript('F')},
              {"a plain label upper-cased", {"mount g \"@T/plain\" -label nightowl"}, {"F 08 1 G:\\*.*", "F 3F 3 G:\\*.*"}},
              {"a plain label of ten and one", {"mount h \"@T/plain2\" -label ABCDEFGHIJ.K"}, {"F 08 1 H:\\*.*"}},
              {"@ with a blank mounts", {"@ mount i \"@T/plain3\""}, {"F 08 1 I:\\*.*", "T I:\\PLAIN.TXT"}},
              {"a refused mount leaves the letter to the next",
               {"mount j \"@T/missing\"", "mount j \"@T/plain4\""},
               {"F 08 1 J:\\*.*", "T J:\\PLAIN.TXT"}},
              {"refused: -t CDROM, a file, a directory for imgmount, tabs, mount x -u",
               {"mount k \"@T/plain\" -t CDROM", "mount l \"@T/file.txt\"", "imgmount m \"@T/plain\" -t iso",
                "mount\tn\t\"@T/plain\"", "mount o -u"},
               {"F 08 1 K:\\*.*", "F 08 1 L:\\*.*", "F 08 1 M:\\*.*", "F 08 1 N:\\*.*", "F 08 1 O:\\*.*"}},
              {"a CD drive off the row of CD letters, -u anywhere unmounts, a label before the path",
               {"mount r \"@T/cd2\" -t cdrom", "mount s \"@T/plain\"", "mount t \"@T/plain\" -u s",
                "mount u -label x \"@T/plain\""},
               {"F 08 1 R:\\*.*", "F 08 1 S:\\*.*", "F 08 1 T:\\*.*", "F 08 1 U:\\*.*"}},
              {"an unknown section does not end [autoexec]",
               {"[tarnvik]", "mount q \"@T/plain5\""},
               {"F 08 1 Q:\\*.*", "T Q:\\PLAIN.TXT"}},
          }};
  RunAgainstDosbox(run);
}

TEST(DosboxDiff, CdImagesAndDiskImages) {
  if (!DosboxAround()) return;
  DosboxRun run{"images",
          [](const TempDir& t) {
            t.Write("disc/README.TXT", "readme\r\n");
            t.Write("disc/LongFileName.Text", "long\r\n");
            t.Write("disc/filelists.txt", "lists\r\n");
            t.Write("disc/ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT", "abc\r\n");
            t.Write("disc/multi.dot.name.txt", "dots\r\n");
            t.Write("disc/noext", "noext\r\n");
            t.Write("disc/SUBDIR/INNER.TXT", "inner\r\n");
            auto iso = [&t](const std::string& opts, const std::string& out) {
              ASSERT_EQ(Shell("genisoimage -quiet " + opts + " -o '" + t.Str(out) + "' '" + t.Str("disc") + "'"), 0);
            };
            iso("", "level1.iso");
            iso("-iso-level 2", "level2.iso");
            // Must come after genisoimage has written the image and before DOSBox mounts it.
            ClearVolumeId(t.Str("level2.iso"));
            iso("-iso-level 2 -V SHAREWARE95", "share.iso");
            iso("-V DOORS_CD", "doors.iso");
            t.Mkdir("imgs");
            // Made from doors.iso, so that image has to exist first; the blank in the names tests
            // the quoting as well.
            RawBinAndCue(t.Str("doors.iso"), t.Str("imgs/Doors Disc.bin"), t.Str("imgs/Doors Disc.cue"));
            // The long name makes the case reach the image by its alias on the mounted folder,
            // LEVEL1~1.ISO.
            std::filesystem::copy_file(t.Str("level1.iso"), t.Str("imgs/Level1Image.iso"));
            t.Write("floppy.img", FloppyImage());
            t.Write("plain/PLAIN.TXT", "plain");
          },
          {
              {"ISO level 1, labelled CDROM", {"imgmount d \"@T/level1.iso\" -t iso"}, CdScript('D')},
              {"ISO level 2 without a label: long names cut as DOSBox cuts them",
               {"imgmount e \"@T/level2.iso\" -t cdrom"},
               {"F 08 1 E:\\*.*", "F 17 1 E:*", "F 3F 12 E:\\*.*", "T E:\\LONGFILENAME.TEXT", "T E:\\ABCDEFGH.TXT",
                "F 3F 5 E:\\SUBDIR\\*.*"}},
              {"a label of eleven", {"imgmount f \"@T/share.iso\" -t iso"}, CdScript('F')},
              {"a CUE sheet with a raw BIN", {"imgmount g \"@T/imgs/Doors Disc.cue\" -t cdrom"},
               {"F 08 1 G:\\*.*", "F 17 1 G:*", "F 3F 12 G:\\*.*", "T G:\\README.TXT"}},
              {"an image named by its DOS path on a mounted directory",
               {"mount c \"@T/imgs\"", "imgmount h c:\\LEVEL1~1.ISO -t iso"},
               {"F 08 1 H:\\*.*", "T H:\\README.TXT"}},
              {"a floppy image holds its letter: never the directory mounted after it",
               {"imgmount a \"@T/floppy.img\" -t floppy", "mount a \"@T/plain\""},
               {"F 37 5 A:\\*.*", "T A:\\PLAIN.TXT"},
               "F 37 5 A:\\*.*\nR 21\nT A:\\PLAIN.TXT\nR 21\n"},
          }};
  RunAgainstDosbox(run);
}

}  // namespace
}  // namespace tarn::test
