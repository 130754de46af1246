#pragma once
// The program on the scripted host, as screen and configuration tests need
// it: drive C with the program directory C:\TARNVIK\ (TARNVIK.INI its
// configuration), and Play(), which runs a part of the program and catches
// the program's end.
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "session/session.h"
#include "support/scripted_host.h"

namespace tarn::test {

template <class HostT = ScriptedHost>
struct ProgramRunOn {
  HostT host;
  std::list<Session> runs;  // every run made over this host; a list keeps references stable
  Session& run = NextRun();

  // A further run over the same drive and files, as the next start of the
  // program sees them.
  Session& NextRun() {
    std::filesystem::create_directories(host.Dir() / "TARNVIK");
    Session& r = runs.emplace_back(host);
    r.config.ProgramDir = "C:\\TARNVIK\\";
    r.config.ConfigPath = r.config.ProgramDir + "TARNVIK.INI";
    return r;
  }

  // Runs f; the exit status when it ended the program, else nullopt.
  std::optional<int> Play(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramExit& e) {
      return e.status;
    }
    return std::nullopt;
  }

  void WriteIni(const std::string& text) { host.WriteFile("TARNVIK/TARNVIK.INI", text); }
  std::string Ini() const { return host.ReadFile("TARNVIK/TARNVIK.INI"); }
};

using ProgramRun = ProgramRunOn<>;

}  // namespace tarn::test
