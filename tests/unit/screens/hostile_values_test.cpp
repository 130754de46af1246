// Values from TARNVIK.INI and TARNVIK.DAT full of control bytes and escape
// sequences: every settings screen is visited field by field, and at every
// moment the screen art must stand as drawn, and every typed key must land
// where the cursor shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/door_file.h"
#include "host/keys.h"
#include "render/render.h"
#include "screens/cdroms.h"
#include "screens/door_menu.h"
#include "screens/node_settings.h"
#include "screens/protocols.h"
#include "session/session.h"
#include "support/hostile_values.h"
#include "support/screen.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

using test::FillHostile;
using test::Hostile;
using test::HostileDat;
using test::kMark;

// A scripted host that watches every moment of a screen: the art cells
// against the art as drawn, and the cell under the cursor after each typed mark.
class WatchingHost : public ScriptedHost {
 public:
  Console art;           // the screen's art alone
  int firstWatchedRow = 1, lastWatchedRow = 17;
  bool artShown = false;  // the art is up: watching starts
  std::string landmark;   // art text whose appearance starts the watching
  std::vector<std::string> faults;
  int typedChecks = 0;
  std::set<std::string> prompts;  // the prompt rows seen
  int promptRow = 19;

  std::optional<PcKey> ReadKey() override {
    Watch();
    auto k = ScriptedHost::ReadKey();
    // Where the cursor shows, a typed key must land; a toggle field hides
    // the cursor and takes no typing.
    if (k && k->ascii == kMark && Screen().CursorVisible()) {
      pendingRow_ = Screen().Row();
      pendingCol_ = Screen().Col();
      zBefore_ = Zs(Screen());
    }
    return k;
  }
  void Idle() override {
    ScriptedHost::Idle();
    Watch();
  }

 private:
  void Fault(const std::string& what) {
    if (faults.size() < 5) faults.push_back(what + "\n" + test::Dump(Screen()));
  }
  void Watch() {
    const Console& s = Screen();
    if (!artShown) artShown = s.Find(landmark);
    if (!artShown) return;
    for (int r = firstWatchedRow; r <= lastWatchedRow; ++r)
      for (int c = 1; c <= kCols; ++c)
        if (art.At(r, c).ch != ' ' && s.At(r, c).ch != art.At(r, c).ch) {
          Fault("art changed at " + std::to_string(r) + "," + std::to_string(c));
          return;
        }
    // A field that takes no typing shows no new Z; one that does must show
    // it under the cursor.
    if (pendingRow_ && Zs(s) > zBefore_) {
      if (s.At(pendingRow_, pendingCol_).ch != kMark)
        Fault(std::string(1, kMark) + " typed at " + std::to_string(pendingRow_) + "," + std::to_string(pendingCol_) + " is not there");
      else
        ++typedChecks;
      pendingRow_ = 0;
    }
    std::string prompt = test::RowText(s, promptRow);
    if (prompt.find_first_not_of(' ') != std::string::npos) prompts.insert(prompt);
  }
  static int Zs(const Console& s) {
    int n = 0;
    for (const Cell& c : s.Cells()) n += c.ch == kMark;
    return n;
  }
  int pendingRow_ = 0, pendingCol_ = 0, zBefore_ = 0;
};

struct Visit {
  WatchingHost host;
  tarn::Session run{host};

  Visit(const char* artName, const char* landmark) {
    host.timeLimit = 600;
    host.mouseButtons = 0;
    run.config.ProgramDir = "C:\\TARNVIK\\";
    run.config.ConfigPath = "C:\\TARNVIK\\TARNVIK.INI";
    std::filesystem::create_directories(host.Dir() / "TARNVIK");
    host.WriteFile("TARNVIK/TARNVIK.DAT", HostileDat());
    if (!ReadDoorList(run.config)) throw std::runtime_error("no door list");
    // The values go through the file, as a sysop's editor would leave them.
    ReadConfig(run.config);
    FillHostile(run.config.cfg);
    if (!WriteConfig(run.config).saved) throw std::runtime_error("no file written");
    run.config.cfg = SetupConfig{};
    if (!ReadDoorList(run.config)) throw std::runtime_error("no door list");
    ReadConfig(run.config);
    host.landmark = landmark;
    if (artName) {
      ScriptedHost artHost;
      tarn::Pc artPc(artHost);
      RenderAt(artPc, 1, 1, ArtData(artName));
      host.art = artPc.con;
    }
  }
  // Backspace and the mark in the field, then the key that moves on.
  void EditAndMove(int times, int ascii, int scan) {
    for (int i = 0; i < times; ++i) {
      host.After(0.05).Key(8, kScanBackspace).After(0.05).Type(std::string(1, kMark)).After(0.05).Key(ascii, scan);
    }
  }
  void End() { host.After(0.1).Key(27, kScanEsc); }
  void Play(const std::function<void(Session&)>& screen) {
    try {
      screen(run);
    } catch (const ProgramExit&) {
    }
    EXPECT_TRUE(host.artShown) << test::Dump(run.pc.con);
    EXPECT_TRUE(host.ScriptDone());
    for (const auto& f : host.faults) ADD_FAILURE() << f;
  }
};

TEST(HostileValues, NodeScreen) {
  Visit v("nodes", "Total Nodes");
  v.EditAndMove(16, 0, kScanDown);
  v.End();
  v.Play([](tarn::Session& r) { RunNodeSettings(r); });
  // Seven typed fields, each typed into once; every field's own prompt seen.
  EXPECT_GE(v.host.typedChecks, 7);
  EXPECT_GE(v.host.prompts.size(), 13u);
  // The data file in the Path to Data prompt, shown as it stands.
  bool pathPrompt = false;
  for (const auto& p : v.host.prompts) pathPrompt |= p.find("Path to DOOR.SYS\x1b[2J# for NODE 1") != std::string::npos;
  EXPECT_TRUE(pathPrompt);
}

TEST(HostileValues, ProtocolScreen) {
  Visit v("protocols", "Path to Batch Files");
  for (int row = 0; row < 10; ++row) {
    v.EditAndMove(3, 0, kScanRight);
    v.host.After(0.05).Key(0, kScanDown);
  }
  v.End();
  v.Play([](tarn::Session& r) { EditProtocols(r); });
  EXPECT_GE(v.host.typedChecks, 19);
}

TEST(HostileValues, CdromScreen) {
  Visit v("cdroms", "CDROM");
  v.host.promptRow = 21;
  for (int disk = 0; disk < 2; ++disk) {
    v.EditAndMove(9, 0, kScanDown);
    v.host.After(0.05).Key('+', kScanPadPlus);
  }
  v.End();
  v.Play([](tarn::Session& r) { EditCdroms(r); });
  EXPECT_GE(v.host.typedChecks, 8);
  EXPECT_GE(v.host.prompts.size(), 5u);
}

TEST(HostileValues, DoorSettings) {
  Visit v("doors", "Done");
  v.host.lastWatchedRow = 14;
  for (int door = 0; door < 3; ++door) {
    v.host.After(0.05).Key(13, kScanEnter);
    // Each setting: Backspace, the mark, Enter; the door's last one ends its page.
    for (int s = 0; s < 2; ++s) v.host.After(0.05).Key(8, 0).After(0.05).Type(std::string(1, kMark)).After(0.05).Key(13, kScanEnter);
    v.host.After(0.05).Key(0, kScanRight);
  }
  v.End();
  v.Play(DoorMenu);
  EXPECT_GE(v.host.typedChecks, 6);
}

}  // namespace
}  // namespace tarn
