#pragma once
// The text viewer behind TVKLIST: a CP437 text file with this program's
// colour codes and ANSI colours, drawn through the renderer, scrolled by keys
// and searched with '/'.
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct Run;

// One screen row of the file: text and colour sequences only, at most 80
// cells wide. `plain` is what it shows, cell for cell (for searching).
struct ViewerLine {
  std::string text;
  std::string plain;
};

// Splits the file into rows: its own line ends and the "``" code end a row;
// tabs become spaces; cursor moves and screen clears are left out (a cursor
// move right becomes spaces); a row wider than the screen is cut at 80.
std::vector<ViewerLine> LayoutViewerText(std::string_view fileBytes, bool colour);

// Shows the file until Escape or q. Rows 1-24 hold the text, row 25 a bar
// with the name, the position and the keys.
void RunTextViewer(Run& run, const std::string& name, std::string_view fileBytes);

}  // namespace tarn
