#pragma once
// What the terminal host makes of its environment: the terminal's kind
// (TERM, COLORTERM, STY) and the TARNVIK_* settings. Apart from the host, so
// tests can check the rules without a terminal.
#include <functional>
#include <optional>
#include <string>

#include "term/key_decoder.h"
#include "term/term_output.h"

namespace tarn {

struct TermSettings {
  OutputOptions output;
  DecoderOptions decoder;
  bool blink = true;
  bool mouse = false;
  // Under GNU screen (STY set, or TERM=screen* outside tmux) the mouse modes go to the outer terminal
  // through screen's passthrough string: screen itself, once it tracks the
  // mouse, holds a lone Escape until the next key.
  bool mouseThroughScreen = false;
  std::string logFile;
  // Empty when the terminal can run the program, else why not, and the
  // exit status that goes with it (2: a setting it does not know).
  std::string refusal;
  int refusalStatus = 1;
};
// localeCodeset: the locale's character set (LocaleCodeset()), used where
// TARNVIK_CHARSET is not set.
TermSettings SettingsFromEnv(const std::function<std::optional<std::string>(const std::string&)>& env,
                             const std::string& localeCodeset = {});

// A variable of this process's environment.
std::optional<std::string> ProcessEnv(const std::string& name);
// This process's working directory; "/" when it cannot be told (removed).
std::string ProcessWorkingDir();

}  // namespace tarn
