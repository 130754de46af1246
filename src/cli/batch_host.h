#pragma once
// The host of the verbs that run without a terminal (--check, --export,
// --import): the screen is a model nobody sees, no key ever comes, time
// passes only when the program waits, and there is no sound at all. Files,
// drive map and environment are real.
#include <memory>
#include <string>

#include "host/host.h"

namespace tarn {

class BatchHost : public Host {
 public:
  BatchHost();
  ~BatchHost() override;

  Console& Screen() override { return console_; }
  std::optional<PcKey> ReadKey() override;
  bool KeyWaiting() override { return false; }
  int MouseReset() override { return 0; }
  int MousePresses(int) override { return 0; }
  void MousePixel(int* x, int* y) override { *x = *y = 0; }
  int MouseButtons() override { return 0; }
  void MouseShow() override {}
  void MouseHide() override {}
  void MouseMoveTo(int, int) override {}
  double Now() override { return now_; }
  std::tm LocalTime() override;
  void Idle() override { now_ += 0.01; }
  void Tone(double, double, double) override {}
  void Bell() override {}
  DosFs& Files() override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  int RunProgram(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&) override {
    return -1;
  }
  std::string FindProgram(const std::string&) override { return {}; }

 private:
  Console console_;
  std::unique_ptr<DosFs> fs_;
  double now_ = 0;
};

}  // namespace tarn
