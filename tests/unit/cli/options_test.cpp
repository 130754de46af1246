// The command line: our dashed options, the DOS words left for start-up.
#include <gtest/gtest.h>

#include "cli/options.h"

namespace tarn {
namespace {

// Runs ParseCommandLine over a table of argument lists and compares the result with what each row
// expects. One parameterized test body serves the whole table, and each row's name becomes part of
// its test's name. A row either expects an error text, and is then judged on that text alone, or
// expects a clean parse, and then has its verb, file names, DOS words and dry-run flag compared.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  Verb verb;
  // The rows fill these by position, so swapping two of the strings would still compile and
  // quietly change what is expected. An empty error means the parse must succeed.
  std::string importFrom, dosLine, error;
  // The defaults let a row stop after its error text; one that sets dryRun must still spell out an
  // empty checkFile before it.
  std::string checkFile = {};
  bool dryRun = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in OptionCase's namespace;
// without it a failing row would be printed as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, Parses) {
  const OptionCase& c = GetParam();
  CommandLineOptions o = ParseCommandLine(c.args);
  EXPECT_EQ(o.error, c.error);
  // The verb written in an error row, such as Verb::Check in TwoVerbs, is therefore never
  // compared.
  if (!c.error.empty()) return;
  EXPECT_EQ(o.verb, c.verb);
  EXPECT_EQ(o.importFrom, c.importFrom);
  EXPECT_EQ(o.dosLine, c.dosLine);
  EXPECT_EQ(o.checkFile, c.checkFile);
  EXPECT_EQ(o.dryRun, c.dryRun);
}

// Row names must be unique and hold only letters, digits or underscores, as GoogleTest builds test
// names from them. A lone "-" is a DOS word, but after --import or --check it is the file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        OptionCase{"DosWordsKeptInAnyCase", {"sound", "OFF", "pick=3", "-"}, Verb::Screens, "", "sound OFF pick=3 -", ""},
        OptionCase{"NoArguments", {}, Verb::Screens, "", "", ""},
        OptionCase{"LongUnknown", {"SOUND OFF", "--no-color"}, Verb::Screens, "", "", "unknown option --no-color"},
        OptionCase{"ShortUnknown", {"-q"}, Verb::Screens, "", "", "unknown option -q"},
        OptionCase{"UnknownWinsOverHelp", {"--help", "-x"}, Verb::Screens, "", "", "unknown option -x"},
        OptionCase{"Help", {"-h"}, Verb::Help, "", "", ""},
        OptionCase{"Version", {"--version"}, Verb::Version, "", "", ""},
        OptionCase{"Check", {"--check"}, Verb::Check, "", "", ""},
        OptionCase{"ImportFile", {"--import", "cfg.json"}, Verb::Import, "cfg.json", "", ""},
        OptionCase{"ImportEquals", {"--import=-"}, Verb::Import, "-", "", ""},
        OptionCase{"ImportWithoutFile", {"--import"}, Verb::Import, "", "",
                   "--import needs a file name, or - for standard input"},
        OptionCase{"TwoVerbs", {"--check", "--export"}, Verb::Check, "", "",
                   "--check and --export cannot be given together"},
        OptionCase{"VerbWithDosWords", {"--export", "SOUND", "OFF"}, Verb::Export, "", "",
                   "--export takes no other words (found \"SOUND\")"},
        OptionCase{"CheckFile", {"--check", "new.ini"}, Verb::Check, "", "", "", "new.ini"},
        OptionCase{"CheckStandardInput", {"--check", "-"}, Verb::Check, "", "", "", "-"},
        OptionCase{"CheckEquals", {"--check=/tmp/x y"}, Verb::Check, "", "", "", "/tmp/x y"},
        OptionCase{"CheckEqualsEmpty", {"--check="}, Verb::Check, "", "", "--check= needs a file name"},
        OptionCase{"CheckFileThenAWord", {"--check", "a.ini", "OFF"}, Verb::Check, "", "", "--check takes no other words (found \"OFF\")"},
        OptionCase{"DryRunAfter", {"--import", "-", "--dry-run"}, Verb::Import, "-", "", "", "", true},
        OptionCase{"DiffBefore", {"--diff", "--import", "cfg.json"}, Verb::Import, "cfg.json", "", "", "", true},
        OptionCase{"DryRunAlone", {"--dry-run"}, Verb::Screens, "", "", "--dry-run goes with --import"},
        OptionCase{"DiffWithCheck", {"--check", "--diff"}, Verb::Check, "", "", "--diff goes with --import"}),
    [](const ::testing::TestParamInfo<OptionCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tarn
