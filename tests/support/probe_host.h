#pragma once
// A scripted host that lets a screen test look at the screen at every poll
// and idle step, in the middle of a screen that only returns at its end.
#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "support/scripted_host.h"

namespace tarn::test {

struct ProbeHost : ScriptedHost {
  std::function<void()> probe;
  void Idle() override {
    ScriptedHost::Idle();
    if (probe) probe();
  }
  // Every poll too, so a screen is seen even when typed-ahead keys answer it.
  std::optional<PcKey> ReadKey() override {
    if (probe) probe();
    return ScriptedHost::ReadKey();
  }
  // Keeps a copy of the screen the first time it shows `cp437Text`.
  void SnapWhen(const std::string& cp437Text, std::optional<Console>* out) {
    auto previous = probe;
    probe = [this, previous, cp437Text, out] {
      if (previous) previous();
      if (!*out && Screen().Find(cp437Text)) *out = Screen();
    };
  }
};

}  // namespace tarn::test
