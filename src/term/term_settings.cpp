/*
 * Turns environment variables and the locale's character set into one TermSettings value, which
 * TerminalHost builds before it opens the terminal. Variables come through the env callback; the
 * host passes ProcessEnv. The lower-cased TERM steers several choices: refusal, colours, cursor,
 * decoder quirks and the mouse default. A refusal does not end the function early, so the caller
 * must look at it before using the rest.
 */
#include "term/term_settings.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarn {
namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 0x7F can be, hence the
  // unsigned char cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// With start position 0, rfind can match only at the front, so the rest of the string is not
// searched.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Terminals that speak xterm mouse reporting (1000/1002/1003, SGR 1006).
bool SpeaksXtermMouse(const std::string& term) {
  static const char* const kFamilies[] = {
      "xterm", "screen", "tmux",  "rxvt",   "urxvt",  "alacritty", "kitty", "foot",   "wezterm",
      "st",    "putty",  "gnome", "konsole", "vte",   "iterm",     "mintty", "contour", "mlterm",
      "eterm", "termite", "cygwin", "ghostty", "ms-terminal", "vscode",
  };
  for (const char* f : kFamilies)
    if (StartsWith(term, f)) return true;
  return false;
}

}  // namespace

TermSettings SettingsFromEnv(const std::function<std::optional<std::string>(const std::string&)>& env,
                             const std::string& localeCodeset) {
  TermSettings s;
  std::string term = Lower(env("TERM").value_or(""));
  if (term.empty())
    s.refusal = "needs a full-screen terminal, and TERM is not set";
  else if (term == "dumb")
    s.refusal = "needs a full-screen terminal; this one is dumb (TERM=dumb)";
  bool linuxConsole = StartsWith(term, "linux");
  CharsetChoice charset = ChooseCharset(env("TARNVIK_CHARSET"), localeCodeset);
  // Comes after the TERM checks, so a bad charset replaces their message and raises the status
  // from 1 to 2.
  if (!charset.refusal.empty()) {
    s.refusal = charset.refusal;
    s.refusalStatus = 2;
  }
  s.output.charset = charset.kind;
  s.output.codeset = charset.codeset;
  s.decoder.utf8 = charset.kind == Charset::Utf8;
  if (charset.kind == Charset::Other) {
    s.decoder.byTable = true;
    s.decoder.highBytes = TypedHighBytes(charset.codeset);
  }
  // An exact-colour COLORTERM wins even on the Linux console; the cursor and decoder settings
  // below still follow TERM.
  std::string ct = Lower(env("COLORTERM").value_or(""));
  if (ct == "truecolor" || ct == "24bit")
    s.output.colours = ColourMode::TrueColor;
  else if (linuxConsole)
    s.output.colours = ColourMode::Linux16;
  s.decoder.linuxConsole = linuxConsole;
  s.decoder.putty = StartsWith(term, "putty");
  s.output.linuxCursor = linuxConsole;
  if (auto d = env("TARNVIK_ESCDELAY")) {
    char* end = nullptr;
    long ms = std::strtol(d->c_str(), &end, 10);
    // "250" gives 0.25 s. Without digits, below 0 or above 10000, the decoder's default delay
    // stays; an overflowing number saturates in strtol and fails the upper limit.
    if (end != d->c_str() && ms >= 0 && ms <= 10000) s.decoder.escDelay = static_cast<double>(ms) / 1000.0;
  }
  std::string blink = Lower(env("TARNVIK_BLINK").value_or(""));
  s.blink = !(blink == "off" || blink == "0" || blink == "no");
  std::string mouse = Lower(env("TARNVIK_MOUSE").value_or(""));
  if (mouse == "on" || mouse == "1" || mouse == "yes")
    s.mouse = true;
  else if (mouse == "off" || mouse == "0" || mouse == "no")
    s.mouse = false;
  else
    s.mouse = SpeaksXtermMouse(term);
  // GNU screen: STY, or its TERM where sudo, su - or env -i dropped STY; a
  // tmux inside or outside keeps TMUX and may use screen's TERM too.
  const bool tmux = !env("TMUX").value_or("").empty() || StartsWith(term, "tmux");
  // With TERM=screen-256color, a non-empty TMUX makes this false unless STY is set too.
  const bool screen = !env("STY").value_or("").empty() || (StartsWith(term, "screen") && !tmux);
  s.mouseThroughScreen = s.mouse && screen;
  s.logFile = env("TARNVIK_LOG").value_or("");
  return s;
}

std::optional<std::string> ProcessEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  // Unset stays distinct from set but empty.
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string ProcessWorkingDir() {
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing.
  std::string cwd = std::filesystem::current_path(ec).string();
  return ec ? "/" : cwd;
}

}  // namespace tarn
