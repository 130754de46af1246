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

}  // namespace

void ReplaceAll(std::string& text, std::string_view code, std::string_view replacement) {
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
  if (pos == 0) return;
  out.append(text, pos, std::string::npos);
  text.swap(out);
}

std::string PrepareColorText(std::string_view in, int mode, bool colour, bool doorTextMode) {
  std::string text(in);
  ReplaceAll(text, "\x08", "\x1b[D");
  if (doorTextMode) ReplaceAll(text, "_", "\r\n\x1b[4C");
  if (mode == 2) return text;
  ReplaceAll(text, "``", "\r\n");
  for (const Code& c : kCodes) ReplaceAll(text, c.code, colour ? c.ansi : std::string_view{});
  return text;
}

void RenderColorText(Pc& pc, std::string_view input, int mode, int lineEnd, bool doorTextMode) {
  Console& con = pc.con;
  std::string text = PrepareColorText(input, mode, pc.ColorMode, doorTextMode);

  bool esc = false;
  std::string buf;
  int fg = 0, bg = 0;
  int savedRow = 0, savedCol = 0;

  auto applyColour = [&] {
    if (pc.ColorMode) {
      con.SetColour(fg, bg);
    } else if (bg == 0 || bg == 2 || bg == 4) {
      con.SetColour(kWhite, kBlack);
    } else {
      con.SetColour(kBlack, kWhite);
    }
  };
  auto hideAt = [&](int r, int c) { con.Locate(r, c, 0); };

  auto action = [&](char letter) {
    std::string_view params = buf.empty() ? std::string_view{} : std::string_view(buf).substr(1);
    long n = Parameter(params);
    int r = con.Row(), c = con.Col();
    switch (letter) {
      case 'A': hideAt(Clamp(r - std::max(1L, n), 1, kRows), c); break;
      case 'B': hideAt(Clamp(r + std::max(1L, n), 1, kRows), c); break;
      case 'C': hideAt(r, Clamp(c + std::max(1L, n), 1, kCols)); break;
      case 'D': hideAt(r, Clamp(c - std::max(1L, n), 1, kCols)); break;
      case 'H':
      case 'f': {
        long m = 1;
        auto semi = params.find(';');
        if (semi != std::string_view::npos) m = Parameter(params.substr(semi + 1));
        hideAt(Clamp(n, 1, kRows), Clamp(m, 1, kCols));
        break;
      }
      case 's': savedRow = r; savedCol = c; break;
      case 'u':
        if (savedRow != 0) hideAt(savedRow, savedCol);
        break;
      case 'J':
        con.ClearText();
        con.SetCursorVisible(false);
        break;
      case 'K': {
        for (int i = 0; i < kCols - c; ++i) con.Put(' ');
        hideAt(r, c);
        break;
      }
      case 'h':
      case 'L': break;
      case 'm': {
        std::string_view rest = params;
        while (!rest.empty()) {
          long p = Parameter(rest);
          switch (p) {
            case 0: fg = 7; bg = 0; break;
            case 1: fg |= 8; break;
            case 2: fg &= ~8; break;
            case 5: fg |= 16; break;
            case 7: fg = 0; bg = 7; break;
            case 8: fg = 0; bg = 0; break;
            default:
              if (p >= 30 && p <= 37) fg = (fg & ~7) | kAnsiToPc[p - 30];
              else if (p >= 40 && p <= 47) bg = kAnsiToPc[p - 40];
              break;
          }
          auto semi = rest.find(';');
          if (semi == std::string_view::npos) break;
          rest = rest.substr(semi + 1);
        }
        applyColour();
        break;
      }
      default: con.Write(buf); break;
    }
  };

  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b == 12) hideAt(1, 1);
    if (b == 10) continue;
    if (!esc) {
      if (b == 27) {
        esc = true;
        buf.clear();
      } else {
        con.Put(b);
      }
      continue;
    }
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      action(static_cast<char>(b));
      esc = false;
      buf.clear();
    } else if (b <= 32 || buf.size() > 40) {
      con.Write(buf);
      esc = false;
      buf.clear();
    } else {
      buf += ch;
    }
  }
  if (lineEnd != 0) con.Put(13);
  if (mode == 1) {
    if (con.onBell) con.onBell();
  }
}

void RenderAt(Pc& pc, int row, int col, std::string_view text, bool doorTextMode) {
  pc.con.Locate(row, col);
  RenderColorText(pc, text, 0, 0, doorTextMode);
}

}  // namespace tarn
