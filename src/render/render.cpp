/*
 * Turns text with colour codes into console output in two stages. PrepareColorText rewrites the
 * codes as ANSI sequences, or removes them when there is no colour, and RenderColorText feeds the
 * result byte by byte to an AnsiInterpreter, which drives the console. The cursor and the current
 * colour live in the console and carry over between calls. The interpreter is new for each call,
 * so a saved position or a half-read sequence does not.
 */
#include "render/render.h"

#include "base/leading_number.h"
#include "console/colours.h"
#include "pc/pc.h"

namespace tarn {
namespace {

struct Code {
  std::string_view code, ansi;
};

// Longest codes first, so "%*~" goes before "*~" and "*~" before "~".
constexpr Code kCodes[] = {
    {"%*~", "\x1b[0;34m\x1b[5m"},   {"%*`", "\x1b[0;32m\x1b[5m"},   {"%*@", "\x1b[0;36m\x1b[5m"},
    {"%*^", "\x1b[0;31m\x1b[5m"},   {"%*|", "\x1b[0;35m\x1b[5m"},   {"%*{", "\x1b[0;33m\x1b[5m"},
    {"%*}", "\x1b[0;37m\x1b[5m"},   {"%~", "\x1b[0;1;34m\x1b[5m"},  {"%`", "\x1b[0;1;32m\x1b[5m"},
    {"%@", "\x1b[0;1;36m\x1b[5m"},  {"%^", "\x1b[0;1;31m\x1b[5m"},  {"%|", "\x1b[0;1;35m\x1b[5m"},
    {"%{", "\x1b[0;1;33m\x1b[5m"},  {"%}", "\x1b[0;1;37m\x1b[5m"},  {"%\\", "\x1b[0;30;47m\x1b[5m"},
    {"*~", "\x1b[0;34m"},           {"*`", "\x1b[0;32m"},           {"*@", "\x1b[0;36m"},
    {"*^", "\x1b[0;31m"},           {"*|", "\x1b[0;35m"},           {"*{", "\x1b[0;33m"},
    {"*}", "\x1b[0;37m"},           {"~", "\x1b[0;1;34m"},          {"`", "\x1b[0;1;32m"},
    {"@", "\x1b[0;1;36m"},          {"^", "\x1b[0;1;31m"},          {"|", "\x1b[0;1;35m"},
    {"{", "\x1b[0;1;33m"},          {"}", "\x1b[0;1;37m"},          {"\\\\", "\x1b[0;30;47m"},
};

// A sequence's parameter: no sign, held to a million.
long Parameter(std::string_view s) { return LeadingNumber(s, {.sign = false, .limit = 1000000}); }

int Clamp(long v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : static_cast<int>(v); }

// The ANSI sequences the renderer understands, fed one byte at a time:
// cursor moves (which hide the cursor), save and restore, clears, colours.
// An unknown or broken sequence is written out as text.
class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(Pc& pc) : pc_(pc), con_(pc.con) {}
  void Feed(char ch);

 private:
  void HideAt(int r, int c) { con_.Locate(r, c, 0); }
  void Sequence(char letter);
  void SelectGraphics(std::string_view params);
  void ApplyColour();

  Pc& pc_;
  Console& con_;
  bool esc_ = false;
  std::string buf_;  // the sequence after ESC, up to its letter
  // Both start at 0 in each call, whatever the console's colour is. The sequences in kCodes begin
  // with parameter 0, which sets 7 on 0, so they do not depend on what came before.
  int fg_ = 0, bg_ = 0;
  // Rows count from 1, so row 0 means that no position has been saved.
  int savedRow_ = 0, savedCol_ = 0;
};

void AnsiInterpreter::Feed(char ch) {
  uint8_t b = static_cast<uint8_t>(ch);
  if (b == 12) HideAt(1, 1);
  // Dropped inside a sequence too. In the "\r\n" of a line break it is the 13 alone that does the
  // work.
  if (b == 10) return;
  if (!esc_) {
    if (b == 27) {
      esc_ = true;
      buf_.clear();
    } else {
      con_.Put(b);
    }
    return;
  }
  // The first letter ends the sequence and is not stored: for ESC[0;31m, Sequence gets 'm' while
  // buf_ holds "[0;31".
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
    Sequence(static_cast<char>(b));
    esc_ = false;
    buf_.clear();
  } else if (b <= 32 || buf_.size() > 40) {
    con_.Write(buf_);
    esc_ = false;
    buf_.clear();
  } else {
    buf_ += ch;
  }
}

void AnsiInterpreter::Sequence(char letter) {
  // Skips the "[". The test for empty is needed because substr(1) on an empty view throws, as when
  // a letter follows ESC directly.
  std::string_view params = buf_.empty() ? std::string_view{} : std::string_view(buf_).substr(1);
  long n = Parameter(params);
  int r = con_.Row(), c = con_.Col();
  switch (letter) {
    // A count below 1 moves one place, and the clamp stops at the screen's edge: ESC[9A on row 5
    // ends on row 1.
    case 'A': HideAt(Clamp(r - std::max(1L, n), 1, kRows), c); break;
    case 'B': HideAt(Clamp(r + std::max(1L, n), 1, kRows), c); break;
    case 'C': HideAt(r, Clamp(c + std::max(1L, n), 1, kCols)); break;
    case 'D': HideAt(r, Clamp(c - std::max(1L, n), 1, kCols)); break;
    case 'H':
    case 'f': {
      // The column stays 1 when there is no semicolon; ESC[5;10H goes to row 5, column 10.
      long m = 1;
      auto semi = params.find(';');
      if (semi != std::string_view::npos) m = Parameter(params.substr(semi + 1));
      HideAt(Clamp(n, 1, kRows), Clamp(m, 1, kCols));
      break;
    }
    case 's':
      savedRow_ = r;
      savedCol_ = c;
      break;
    case 'u':
      if (savedRow_ != 0) HideAt(savedRow_, savedCol_);
      break;
    case 'J':
      con_.ClearText();
      con_.SetCursorVisible(false);
      break;
    case 'K': {
      for (int i = 0; i < kCols - c; ++i) con_.Put(' ');
      // The blanks have moved the cursor on, so it goes back to where the clearing began.
      HideAt(r, c);
      break;
    }
    // Accepted without effect, so that they do not reach the default case and show up as text.
    case 'h':
    case 'L': break;
    case 'm': SelectGraphics(params); break;
    default: con_.Write(buf_); break;
  }
}

void AnsiInterpreter::SelectGraphics(std::string_view params) {
  std::string_view rest = params;
  // Parameters act from left to right, each on the state the one before left. For 0;1;34 fg_ goes
  // to 7, then 15, then 8 plus the colour kAnsiToPc gives for 4; the console is set once, after
  // the last.
  while (!rest.empty()) {
    long p = Parameter(rest);
    switch (p) {
      case 0:
        fg_ = 7;
        bg_ = 0;
        break;
      case 1: fg_ |= 8; break;
      case 2: fg_ &= ~8; break;
      case 5: fg_ |= 16; break;
      case 7:
        fg_ = 0;
        bg_ = 7;
        break;
      case 8:
        fg_ = 0;
        bg_ = 0;
        break;
      default:
        // A foreground colour replaces the low three bits only, so bright (8) and blink (16)
        // outlast a change of colour.
        if (p >= 30 && p <= 37)
          fg_ = (fg_ & ~7) | kAnsiToPc[p - 30];
        else if (p >= 40 && p <= 47)
          bg_ = kAnsiToPc[p - 40];
        break;
    }
    auto semi = rest.find(';');
    if (semi == std::string_view::npos) break;
    rest = rest.substr(semi + 1);
  }
  ApplyColour();
}

// Monochrome: on a black, green or red background white on black, on any
// other black on white.
void AnsiInterpreter::ApplyColour() {
  if (pc_.ColorMode) {
    con_.SetColour(fg_, bg_);
  } else if (bg_ == 0 || bg_ == 2 || bg_ == 4) {
    // fg_ plays no part without colour, so bright and blinking text looks like any other.
    con_.SetColour(kWhite, kBlack);
  } else {
    con_.SetColour(kBlack, kWhite);
  }
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view code, std::string_view replacement) {
  // An empty code would be found at pos each time without moving it on, and the loop would never
  // end.
  if (code.empty()) return;
  // The rule is a search from the start again after each replacement. No
  // replacement holds, or ends in, part of a code, so going on after it
  // finds the same occurrences.
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(code, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(replacement);
    pos = hit + code.size();
  }
  // A hit leaves pos at 1 or more, so 0 means that nothing was found and text can stay as it is.
  if (pos == 0) return;
  out.append(text, pos, std::string::npos);
  text.swap(out);
}

std::string PrepareColorText(std::string_view in, int mode, bool colour, bool doorTextMode) {
  std::string text(in);
  ReplaceAll(text, "\x08", "\x1b[D");
  // Comes before the mode test, so it works on raw text too. The line break leads to column 1 and
  // ESC[4C moves four on, to column 5.
  if (doorTextMode) ReplaceAll(text, "_", "\r\n\x1b[4C");
  if (mode == 2) return text;
  // Must come before the table: its single "`" would otherwise turn the pair into two colour
  // changes and the line break would be lost.
  ReplaceAll(text, "``", "\r\n");
  for (const Code& c : kCodes) ReplaceAll(text, c.code, colour ? c.ansi : std::string_view{});
  return text;
}

void RenderColorText(Pc& pc, std::string_view input, int mode, int lineEnd, bool doorTextMode) {
  AnsiInterpreter ansi(pc);
  for (char ch : PrepareColorText(input, mode, pc.ColorMode, doorTextMode)) ansi.Feed(ch);
  if (lineEnd != 0) pc.con.Put(13);
  if (mode == 1) {
    // onBell may be unset, and calling it then would fail.
    if (pc.con.onBell) pc.con.onBell();
  }
}

void RenderAt(Pc& pc, int row, int col, std::string_view text, bool doorTextMode) {
  pc.con.Locate(row, col);
  RenderColorText(pc, text, 0, 0, doorTextMode);
}

}  // namespace tarn
