#pragma once
// The ColorText renderer: the program's colour codes and a small ANSI
// interpreter driving the console. Every screen draws through it.
#include <string>
#include <string_view>

namespace tarn {

struct Pc;

// mode 0: colour codes; 1: as 0, then the beep; 2: raw (no colour codes, no
// "``" line break). lineEnd != 0 ends with a line break. doorTextMode: "_"
// is a line break that goes on in column 5, as the door descriptions want.
void RenderColorText(Pc& pc, std::string_view text, int mode, int lineEnd, bool doorTextMode = false);
void RenderAt(Pc& pc, int row, int col, std::string_view text, bool doorTextMode = false);

// Replaces every occurrence of code, searching again from the start each time.
void ReplaceAll(std::string& text, std::string_view code, std::string_view replacement);

// The renderer's preparation step alone (for tests and measuring).
std::string PrepareColorText(std::string_view text, int mode, bool colour, bool doorTextMode);

// Screen art embedded at build time (art/NAME.ans); empty if there is none.
std::string_view ArtData(std::string_view name);

}  // namespace tarn
