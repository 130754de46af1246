#pragma once
// A fresh run on the scripted host, for screen tests: script the session on
// `host`, run the screen through Play(), then read screen, files and tones.
#include <functional>
#include <optional>

#include "app/run.h"
#include "host/scripted_host.h"
#include "support/screen.h"

namespace tarn::test {

struct Session {
  ScriptedHost host;
  Run run{host};

  // Runs f; returns the exit status when it ended the program, else nullopt.
  std::optional<int> Play(const std::function<void(Run&)>& f) {
    try {
      f(run);
    } catch (const ProgramExit& e) {
      return e.status;
    }
    return std::nullopt;
  }
  std::string Row(int r) const { return RowText(run.pc.con, r); }
  std::string Text(int r, int c, int len) const { return run.pc.con.Text(r, c, len); }
  const Cell& At(int r, int c) const { return run.pc.con.At(r, c); }
  std::string Dump() const { return test::Dump(run.pc.con); }
};

}  // namespace tarn::test
