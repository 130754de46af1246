// Row 25 is left out on a terminal of 24 rows, so nothing a user needs may
// live there: on every screen of the program, from the first run's installer
// to the exit, row 25 holds nothing but blanks or the menu's clock bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "host/keys.h"
#include "session/session.h"
#include "support/probe_host.h"

namespace tarn {
namespace {

// Runs the program from StartUp to its end once for each journey in a table and looks at row 25
// whenever the host calls the probe. A journey sets up its environment, files and command line,
// queues its keys, and only then starts the program. The probe collects the rows that break the
// rule and notes whether the journey's expected text came up. Both are reported after the run, so
// a bad row does not cut the journey short.
std::string DemoDoorFile() {
  std::ifstream in(std::filesystem::path(TARNSET_SOURCE_DIR) / "demo" / "TARNVIK.DAT", std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Journey {
  const char* name;
  bool installed;   // TARNVIK set: no installer
  bool keyFile;     // TARNVIK.KEY there: no welcome
  bool doorFile;    // TARNVIK.DAT there
  const char* args;
  // Called before StartUp, so it only queues waits and keys; the host plays them while the program
  // runs.
  std::function<void(ScriptedHost&)> script;
  const char* mustSee;  // proves the journey reached its screen
};

void Esc(ScriptedHost& h) { h.After(0.5).Key(27, kScanEsc); }
// Each press has its own wait, so sixteen presses spread over 16 x 0.3 = 4.8 seconds of the host's
// time.
void Enter(ScriptedHost& h, int times) {
  for (int i = 0; i < times; ++i) h.After(0.3).Key(13, kScanEnter);
}
void Down(ScriptedHost& h, int times) {
  for (int i = 0; i < times; ++i) h.After(0.2).Key(0, kScanDown);
}

TEST(BottomRow, HoldsOnlyTheClockBarOnEveryScreen) {
  // regex_match must cover the whole 80-column row, so the final .* takes whatever follows the
  // clock. A row beginning " Friday 12-31-1993", then the FE byte, " 23:59:58" and FE again
  // passes; a bar with one stripe missing does not.
  const std::regex clockBar(R"( [A-Za-z]+day \d\d-\d\d-\d{4} \xFE \d\d:\d\d:\d\d \xFE .*)");
  const Journey journeys[] = {
      {"first run: installer", false, false, true, "",
       [](ScriptedHost& h) {
         h.When("AUTOEXEC.BAT is located").Type("C");
         Enter(h, 3);
       },
       "I need to modify your"},
      {"first run: title, welcome, the default file", true, false, true, "",
       [](ScriptedHost& h) { h.When("TARNVIK DOOR SYSTEM!").After(3.0).Key('x', 45); }, "TARNVIK DOOR SYSTEM!"},
      {"missing door file", true, true, false, "", [](ScriptedHost&) {}, "Missing file"},
      {"title logo and the exit", true, true, true, "",
       [](ScriptedHost& h) {
         h.When("Tarnvik Door Set Up System").After(1.5).Key(0, kScanD);
         h.When("Thank You For Using Tarnvik!").After(0.5).Key(' ', kScanSpace);
       },
       "Thank You For Using Tarnvik!"},
      {"node settings, every field", true, true, true, "TITLE OFF",
       [](ScriptedHost& h) {
         h.When("Tarnvik Door Set Up System").After(1.2);
         Enter(h, 1);
         h.When("Enter The Total Number of");
         Enter(h, 16);
         h.Type("X").After(0.3);
         Enter(h, 2);
         Esc(h);
       },
       "Enter The Total Number of"},
      {"door pager and a door's settings", true, true, true, "TITLE OFF",
       [](ScriptedHost& h) {
         h.When("Tarnvik Door Set Up System").After(1.2);
         Down(h, 1);
         Enter(h, 1);
         h.When("Next Page");
         Enter(h, 3);
         h.Type("abc");
         Enter(h, 3);
         Esc(h);
       },
       "Next Page"},
      {"protocols, every field", true, true, true, "TITLE OFF",
       [](ScriptedHost& h) {
         h.When("Tarnvik Door Set Up System").After(1.2);
         Down(h, 2);
         Enter(h, 1);
         h.When("Path to Batch Files");
         Enter(h, 30);
         Esc(h);
       },
       "Path to Batch Files"},
      {"CD-ROMs, every field and delete", true, true, true, "TITLE OFF",
       [](ScriptedHost& h) {
         h.When("Tarnvik Door Set Up System").After(1.2);
         Down(h, 3);
         Enter(h, 1);
         h.When("Enter CDROM Drive Letter");
         h.Type("E");
         Enter(h, 9);
         h.After(0.3).Key('d', kScanD);
         Enter(h, 3);
         Esc(h);
       },
       "Enter CDROM Drive Letter"},
      {"help without its viewer", true, true, true, "TITLE OFF",
       [](ScriptedHost& h) {
         h.When("Tarnvik Door Set Up System").After(1.2);
         Down(h, 4);
         Enter(h, 1);
         h.After(6.0);
         Esc(h);
       },
       "Sorry!"},
      {"picked door", true, true, true, "PICK=3 TITLE OFF",
       [](ScriptedHost& h) {
         Enter(h, 4);
         Esc(h);
       },
       "Door is Complete"},
  };
  for (const Journey& j : journeys) {
    SCOPED_TRACE(j.name);
    test::ProbeHost host;
    host.timeLimit = 300;
    if (j.installed) host.env["TARNVIK"] = "C:\\TARNVIK\\TARNVIK.INI";
    host.WriteFile("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n");
    if (j.doorFile) host.WriteFile("TARNVIK/TARNVIK.DAT", DemoDoorFile());
    if (j.keyFile) host.WriteFile("TARNVIK/TARNVIK.KEY", "01-01-1993\r\n");
    tarn::Session run(host);
    run.CommandLine = j.args;
    j.script(host);
    for (int i = 0; i < 6; ++i) host.After(2.0).Key(27, kScanEsc);  // whatever waits, it ends
    bool seen = false;
    // A set, because a bad row that stays up is met by many probes and should give one failure.
    std::set<std::string> offending;
    std::string lastBar;  // the wipe clears the bar stripe by stripe: parts of it are the bar
    host.probe = [&] {
      // Comes before the row check, which returns early on a full clock bar and would skip the
      // search.
      if (host.Screen().Find(j.mustSee)) seen = true;
      std::string row = host.Screen().Text(25, 1, 80);
      if (std::regex_match(row, clockBar)) {
        lastBar = row;
        return;
      }
      // A cell passes when it is blank or equals the same column of the last full bar, so a
      // half-wiped bar is accepted. Until a full bar has been seen lastBar is empty and any
      // character offends; testing for that first also keeps lastBar[c] from being read out of
      // range.
      for (size_t c = 0; c < row.size(); ++c)
        if (row[c] != ' ' && (lastBar.empty() || row[c] != lastBar[c])) {
          offending.insert(row);
          return;
        }
    };
    // ProgramExit is the normal way out and needs no report. Any other exception fails the journey
    // with the screen it stopped at, and the checks below still run.
    try {
      StartUp(run);
    } catch (const ProgramExit&) {
    } catch (const std::exception& e) {
      std::string screen;
      for (int r = 1; r <= 25; ++r) screen += host.Screen().Text(r, 1, 80) + "\n";
      ADD_FAILURE() << e.what() << "\n" << screen;
    }
    host.probe();  // the screen the program left
    EXPECT_TRUE(seen) << "never showed " << j.mustSee;
    for (const std::string& row : offending) ADD_FAILURE() << "row 25 held: [" << row << "]";
  }
}

}  // namespace
}  // namespace tarn
