// What the terminal host makes of its environment, and how it finds programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "term/find_program.h"
#include "term/term_settings.h"

namespace tarn {
namespace {

// Checks two functions: SettingsFromEnv, which turns environment variables into TermSettings, and
// FindOnPath, which looks a program up in a PATH string. Variables come through a lookup callback,
// so each test states its environment in a map and leaves the process's own alone; From passes no
// locale codeset, WithLocale does. The PATH tests need real files, since file modes and
// directories decide the result, and build them in a temporary directory.
TermSettings From(std::map<std::string, std::string> vars) {
  return SettingsFromEnv([&](const std::string& n) -> std::optional<std::string> {
    auto it = vars.find(n);
    // An unset variable is nullopt, while one set to nothing comes back as an empty string, so the
    // tests can tell TERM missing from TERM="".
    if (it == vars.end()) return std::nullopt;
    return it->second;
  });
}

TEST(TermSettings, TerminalsThatCannotRunTheProgram) {
  // An empty refusal means the terminal is accepted; TERM unset, empty or "dumb" must each give a
  // reason.
  EXPECT_NE(From({}).refusal, "");
  EXPECT_NE(From({{"TERM", ""}}).refusal, "");
  EXPECT_NE(From({{"TERM", "dumb"}}).refusal, "");
  EXPECT_EQ(From({{"TERM", "xterm"}}).refusal, "");
  EXPECT_EQ(From({{"TERM", "vt100"}}).refusal, "");
}

TEST(TermSettings, MouseWhereTheTerminalSpeaksXtermReporting) {
  const std::pair<const char*, bool> terms[] = {
      {"xterm", true},         {"xterm-256color", true}, {"screen", true},  {"screen.xterm-256color", true},
      {"tmux-256color", true}, {"rxvt-unicode-256color", true}, {"alacritty", true}, {"foot", true},
      {"st-256color", true},   {"putty", true},          {"linux", false},  {"vt220", false},
      {"ansi", false},         {"cons25", false},
  };
  for (auto [term, mouse] : terms) EXPECT_EQ(From({{"TERM", term}}).mouse, mouse) << term;
  // TARNVIK_MOUSE overrides what TERM implies in both directions, and its value is read in any
  // case.
  EXPECT_TRUE(From({{"TERM", "linux"}, {"TARNVIK_MOUSE", "on"}}).mouse);
  EXPECT_FALSE(From({{"TERM", "xterm"}, {"TARNVIK_MOUSE", "off"}}).mouse);
  EXPECT_FALSE(From({{"TERM", "xterm"}, {"TARNVIK_MOUSE", "OFF"}}).mouse);
  // Under GNU screen the mouse modes go through to the outer terminal.
  // Under GNU screen the mouse modes go through to the outer terminal: by
  // STY, or by TERM where sudo or env -i dropped STY, but not inside tmux.
  const std::pair<std::map<std::string, std::string>, bool> screens[] = {
      {{{"TERM", "screen"}, {"STY", "123.pts-0.host"}}, true},
      {{{"TERM", "screen"}}, true},
      {{{"TERM", "screen.xterm-256color"}}, true},
      {{{"TERM", "xterm-256color"}, {"STY", "123.pts-0.host"}}, true},
      {{{"TERM", "screen-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, false},
      {{{"TERM", "tmux-256color"}, {"STY", ""}}, false},
      {{{"TERM", "xterm-256color"}}, false},
      {{{"TERM", "screen"}, {"STY", "1.x"}, {"TARNVIK_MOUSE", "off"}}, false},
  };
  // Each environment here needs a TERM entry, because the failure message reads it with at(),
  // which throws on a missing key.
  for (const auto& [vars, through] : screens)
    EXPECT_EQ(From(vars).mouseThroughScreen, through) << vars.at("TERM") << (vars.count("STY") ? " STY" : "")
                                                      << (vars.count("TMUX") ? " TMUX" : "");
}

TEST(TermSettings, ColoursCharsetBlinkAndEscapeDelay) {
  EXPECT_EQ(From({{"TERM", "xterm"}}).output.colours, ColourMode::Ansi16);
  // The "linux" terminal gets its own colour mode as well as its own decoder and cursor flags,
  // which xterm must not pick up.
  EXPECT_EQ(From({{"TERM", "linux"}}).output.colours, ColourMode::Linux16);
  EXPECT_TRUE(From({{"TERM", "linux"}}).decoder.linuxConsole);
  EXPECT_TRUE(From({{"TERM", "linux"}}).output.linuxCursor);
  EXPECT_FALSE(From({{"TERM", "xterm"}}).output.linuxCursor);
  EXPECT_TRUE(From({{"TERM", "putty-256color"}}).decoder.putty);
  EXPECT_FALSE(From({{"TERM", "xterm"}}).decoder.putty);
  // Only "truecolor" and "24bit" raise the colour mode here; being set is not enough, as "yes"
  // stays at 16 colours.
  EXPECT_EQ(From({{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}).output.colours, ColourMode::TrueColor);
  EXPECT_EQ(From({{"TERM", "xterm"}, {"COLORTERM", "24bit"}}).output.colours, ColourMode::TrueColor);
  EXPECT_EQ(From({{"TERM", "xterm"}, {"COLORTERM", "yes"}}).output.colours, ColourMode::Ansi16);

  EXPECT_EQ(From({{"TERM", "xterm"}}).output.charset, Charset::Utf8);
  // One setting has to change both directions: the character set written and the decoding of typed
  // bytes.
  TermSettings raw = From({{"TERM", "xterm"}, {"TARNVIK_CHARSET", "CP437"}});
  EXPECT_EQ(raw.output.charset, Charset::Cp437);
  EXPECT_FALSE(raw.decoder.utf8);

  EXPECT_TRUE(From({{"TERM", "xterm"}}).blink);
  EXPECT_FALSE(From({{"TERM", "xterm"}, {"TARNVIK_BLINK", "off"}}).blink);

  // The variable is in milliseconds and the field in seconds, so "250" becomes 0.25; unset gives
  // 0.1.
  EXPECT_DOUBLE_EQ(From({{"TERM", "xterm"}}).decoder.escDelay, 0.1);
  EXPECT_DOUBLE_EQ(From({{"TERM", "xterm"}, {"TARNVIK_ESCDELAY", "250"}}).decoder.escDelay, 0.25);
  // Zero is a valid delay and must not be mistaken for a missing value.
  EXPECT_DOUBLE_EQ(From({{"TERM", "xterm"}, {"TARNVIK_ESCDELAY", "0"}}).decoder.escDelay, 0.0);
  // Empty, non-numeric, negative and oversized values all fall back to the default of 0.1 instead
  // of being clamped to a limit.
  for (const char* bad : {"", "soon", "-5", "999999"})
    EXPECT_DOUBLE_EQ(From({{"TERM", "xterm"}, {"TARNVIK_ESCDELAY", bad}}).decoder.escDelay, 0.1) << bad;
  EXPECT_EQ(From({{"TERM", "xterm"}, {"TARNVIK_LOG", "/tmp/x.log"}}).logFile, "/tmp/x.log");
}

TermSettings WithLocale(const std::string& codeset, std::map<std::string, std::string> vars = {}) {
  // Set last, so it replaces a TERM in the caller's map; xterm is an accepted terminal, which
  // leaves the character set as the cause of a refusal.
  vars["TERM"] = "xterm";
  return SettingsFromEnv(
      [&](const std::string& n) -> std::optional<std::string> {
        auto it = vars.find(n);
        if (it == vars.end()) return std::nullopt;
        return it->second;
      },
      codeset);
}

// UTF-8 where the locale says nothing or says UTF-8; the set it names or
// TARNVIK_CHARSET asks for otherwise; an unknown TARNVIK_CHARSET refused
// with status 2, an unknown locale set taken as saying nothing.
TEST(TermSettings, CharsetFromTheSettingOrTheLocale) {
  struct Case {
    std::string locale, setting;
    Charset kind;
    // Empty means that no refusal is expected.
    std::string refusal;  // a piece of it
  } cases[] = {
      {"", "", Charset::Utf8, ""},
      {"ANSI_X3.4-1968", "", Charset::Utf8, ""},
      {"UTF-8", "", Charset::Utf8, ""},
      {"ISO-8859-1", "", Charset::Other, ""},
      {"ISO-8859-15", "", Charset::Other, ""},
      {"KOI8-R", "", Charset::Other, ""},
      {"NO-SUCH-SET", "", Charset::Utf8, ""},
      {"ISO-8859-1", "utf-8", Charset::Utf8, ""},
      {"UTF-8", "latin1", Charset::Other, ""},
      {"UTF-8", "cp437", Charset::Cp437, ""},
      {"UTF-8", "ascii", Charset::Other, ""},
      {"UTF-8", "klingon", Charset::Utf8, "TARNVIK_CHARSET=klingon"},
      {"UTF-8", "UTF-16", Charset::Utf8, "TARNVIK_CHARSET=UTF-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("locale " + c.locale + ", TARNVIK_CHARSET " + c.setting);
    std::map<std::string, std::string> vars;
    // An empty setting in the table stands for the variable being unset, not for it being set to
    // an empty string.
    if (!c.setting.empty()) vars["TARNVIK_CHARSET"] = c.setting;
    TermSettings s = WithLocale(c.locale, vars);
    EXPECT_EQ(s.output.charset, c.kind);
    // Holds for the refused rows too: they keep UTF-8 in both the output and the decoder.
    EXPECT_EQ(s.decoder.utf8, c.kind == Charset::Utf8);
    if (c.refusal.empty()) {
      EXPECT_EQ(s.refusal, "");
    } else {
      EXPECT_NE(s.refusal.find(c.refusal), std::string::npos) << s.refusal;
      EXPECT_EQ(s.refusalStatus, 2);
    }
  }
  // Typed Latin-1 bytes become their CP437 characters, or nothing.
  TermSettings latin = WithLocale("ISO-8859-1");
  EXPECT_TRUE(latin.decoder.byTable);
  // The table covers bytes 128 to 255 only, hence the offset: 0xE9 is entry 105. An entry of 0
  // means the byte has no CP437 character.
  EXPECT_EQ(latin.decoder.highBytes[0xE9 - 128], 0x82);  // é
  EXPECT_EQ(latin.decoder.highBytes[0xA4 - 128], 0);     // ¤: CP437 has none
}

// Googletest builds a new fixture for each test, so each starts with its own empty directories a
// and b.
class FindOnPathTest : public ::testing::Test {
 protected:
  FindOnPathTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "findprog-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
    // buffer.
    root = mkdtemp(tmpl.data());
    std::filesystem::create_directories(root / "a");
    std::filesystem::create_directories(root / "b");
  }
  ~FindOnPathTest() override { std::filesystem::remove_all(root); }
  void Make(const std::string& rel, bool exec = true) {
    // The temporary stream closes at the end of this statement, so the file exists with its
    // contents before chmod sets its mode.
    std::ofstream(root / rel) << "#!/bin/sh\n";
    // chmod sets the mode whatever the umask, so 0644 reliably leaves the file without an execute
    // bit.
    chmod((root / rel).c_str(), exec ? 0755 : 0644);
  }
  std::string P(const std::string& rel) const { return (root / rel).string(); }
  std::filesystem::path root;
};

TEST_F(FindOnPathTest, PathOrderAnyCaseExactFirst) {
  Make("a/tvklist");
  Make("b/TVKLIST");
  std::string path = P("a") + ":" + P("b");
  // Directory order outranks spelling: b holds the exact name, yet a comes first and its
  // lower-case file is taken.
  EXPECT_EQ(FindOnPath("TVKLIST", path), P("a/tvklist"));  // any case, in PATH order
  EXPECT_EQ(FindOnPath("TVKLIST", P("b") + ":" + P("a")), P("b/TVKLIST"));
  // Directory a now holds three spellings of one name, which needs a case-sensitive file system.
  Make("a/TvkList");
  Make("a/TVKLIST");
  EXPECT_EQ(FindOnPath("TVKLIST", path), P("a/TVKLIST"));  // the exact name wins
  // No file is spelt tvkLIST, so byte order decides: capitals sort before small letters, giving
  // TVKLIST, TvkList, tvklist.
  EXPECT_EQ(FindOnPath("tvkLIST", path), P("a/TVKLIST"));  // else the first in byte order
  EXPECT_EQ(FindOnPath("missing", path), "");
  EXPECT_EQ(FindOnPath("", path), "");
}

TEST_F(FindOnPathTest, OnlyExecutableFiles) {
  Make("a/viewer", false);
  Make("b/viewer");
  std::filesystem::create_directories(root / "a" / "VIEW");
  // The file in a matches by name but cannot be executed, so the search goes on to b instead of
  // stopping.
  EXPECT_EQ(FindOnPath("viewer", P("a") + ":" + P("b")), P("b/viewer"));
  // VIEW matches "view" in any case, so it is its being a directory that rules it out.
  EXPECT_EQ(FindOnPath("view", P("a")), "");  // a directory is no program
  EXPECT_EQ(FindOnPath(P("b/viewer"), ""), P("b/viewer"));  // a path is taken as it is
  // A name given as a path skips the search but not the check for execute permission.
  EXPECT_EQ(FindOnPath(P("a/viewer"), ""), "");
}

}  // namespace
}  // namespace tarn
