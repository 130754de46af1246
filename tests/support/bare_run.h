#pragma once
// A bare run on the scripted host, for console, renderer and start-up tests:
// script `host`, run a part of the program through Play(), then read screen,
// files and tones.
#include <functional>
#include <optional>

#include "session/session.h"
#include "support/screen.h"
#include "support/scripted_host.h"

namespace tarn::test {

struct BareRun {
  ScriptedHost host;
  Session run{host};

  // Runs f; returns the exit status when it ended the program, else nullopt.
  std::optional<int> Play(const std::function<void(Session&)>& f) {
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
