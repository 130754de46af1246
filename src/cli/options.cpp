/*
 * Sorts the arguments into dashed options, which set a verb and its file, and plain words, which
 * are joined into the DOS line. The first complaint is kept in error while the loop goes on, but
 * an unknown option ends the parse at once. Checks that depend on the whole line, such as
 * --dry-run needing --import, wait until the loop is over, so the options may come in any order.
 */
#include "cli/options.h"

namespace tarn {

namespace {

// A lone "-" counts as a word, not an option, which lets "--check -" take it as its file.
bool IsDashed(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

}  // namespace

CommandLineOptions ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineOptions o;
  std::vector<std::string> words;
  int verbs = 0;
  std::string firstVerb;
  std::string dryRun;  // the option as given
  // The first verb stays in force and a second one becomes an error, even the same one given
  // twice: "--check and --check cannot be given together".
  auto setVerb = [&](Verb v, const std::string& name) {
    if (verbs++ == 0) {
      o.verb = v;
      firstVerb = name;
    } else if (o.error.empty()) {
      o.error = firstVerb + " and " + name + " cannot be given together";
    }
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!IsDashed(a)) {
      words.push_back(a);
      continue;
    }
    if (a == "--help" || a == "-h") {
      setVerb(Verb::Help, a);
    } else if (a == "--version") {
      setVerb(Verb::Version, a);
    } else if (a == "--check" || a.rfind("--check=", 0) == 0) {
      setVerb(Verb::Check, "--check");
      // A candidate file to check instead of TARNVIK.INI, as visudo -c -f takes one.
      if (a.size() > 7)
        o.checkFile = a.substr(8);
      else if (i + 1 < args.size() && !IsDashed(args[i + 1]))
        o.checkFile = args[++i];
      // An empty checkFile stands for TARNVIK.INI, so without this "--check=" would pass for a
      // plain --check.
      if (a.size() > 7 && o.checkFile.empty() && o.error.empty()) o.error = "--check= needs a file name";
    } else if (a == "--dry-run" || a == "--diff") {
      // The spelling is kept for the message below; with both forms given, the later one is named.
      dryRun = a;
    } else if (a == "--export") {
      setVerb(Verb::Export, a);
    } else if (a == "--import" || a.rfind("--import=", 0) == 0) {
      setVerb(Verb::Import, "--import");
      // "--import" has 8 characters, so the name after "=" starts at 9. Unlike --check, which can
      // do without a file, the separate form takes the next argument even when it is dashed.
      if (a.size() > 8) {
        o.importFrom = a.substr(9);
      } else if (i + 1 < args.size()) {
        o.importFrom = args[++i];
      }
      if (o.importFrom.empty() && o.error.empty()) o.error = "--import needs a file name, or - for standard input";
    } else {
      // An unknown option is refused before anything else happens: a Linux
      // user who mistypes one must not land in the installer.
      CommandLineOptions refused;
      // A fresh object drops the verb and file gathered so far, and this message replaces an
      // earlier one.
      refused.error = "unknown option " + a;
      return refused;
    }
  }
  if (!dryRun.empty()) {
    o.dryRun = true;
    if (o.verb != Verb::Import && o.error.empty()) o.error = dryRun + " goes with --import";
  }
  // --help and --version are left out, so they accept extra words. Without a verb the words are
  // the DOS line itself.
  if (o.error.empty() && (o.verb == Verb::Check || o.verb == Verb::Export || o.verb == Verb::Import) &&
      !words.empty())
    o.error = firstVerb + " takes no other words (found \"" + words.front() + "\")";
  // SOUND OFF as two arguments and "SOUND OFF" quoted as one both give the same line.
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) o.dosLine += ' ';
    o.dosLine += words[i];
  }
  return o;
}

// One string literal, so the caller frees nothing. The option names and the --import and --dry-run
// rules told here are those ParseCommandLine applies and must change with it.
const char* UsageText() {
  return "usage: tarnset [SOUND OFF] [COLOR OFF] [TITLE OFF | TITLE ON] [PICK=n]\n"
         "       tarnset --check [FILE] | --export | --import FILE [--dry-run] | --help | --version\n"
         "\n"
         "Full-screen set-up of TARNVIK.INI, the configuration of the Tarnvik door family.\n"
         "Options are matched anywhere on the command line, in any case:\n"
         "  SOUND OFF   no sound effects\n"
         "  COLOR OFF   monochrome screens (NO_COLOR does the same)\n"
         "  TITLE OFF   no title logo and no welcome; TITLE ON shows them\n"
         "  PICK=n      open the settings of door n directly, then end\n"
         "\n"
         "Without a terminal:\n"
         "  --check [FILE] report what a door would trip over in TARNVIK.INI, one line each,\n"
         "                 or in FILE checked in its place (- for standard input);\n"
         "                 status 0 none, 1 problems, 2 files unreadable\n"
         "  --export       the whole configuration as JSON on standard output\n"
         "  --import FILE  check JSON (- for standard input) and save it as TARNVIK.INI\n"
         "                 the way Done does; status 2 and nothing written on bad input;\n"
         "                 nothing written when nothing changes\n"
         "  --dry-run      with --import: the unified diff of the change, nothing written;\n"
         "                 status 0 no change, 1 changes (--diff is the same)\n"
         "  --help         this text\n"
         "  --version      the program's version\n"
         "\n"
         "Environment: TARNVIK (path of TARNVIK.INI), TARNVIK_DRIVE_X (host path of drive X),\n"
         "TARNVIK_DRIVES (DOSBox configuration whose mounts give the drives),\n"
         "TARNVIK_AUDIO (off | wav:FILE), TARNVIK_CHARSET (cp437), TARNVIK_ESCDELAY (ms),\n"
         "TARNVIK_MOUSE (on | off), TARNVIK_BLINK (off), TARNVIK_LOG (file for library messages).\n"
         "\n"
         "Example: the drives the doors see under DOSBox, TARNVIK as the doors' DOS path:\n"
         "  TARNVIK_DRIVES=~/.dosbox/bbs.conf TARNVIK='C:\\BBS\\TARNVIK\\TARNVIK.INI' tarnset\n";
}

}  // namespace tarn
