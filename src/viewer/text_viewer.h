#pragma once
// The text viewer behind TVKLIST: any file shown as written (ViewerText),
// one row per line of the file, scrolled up, down and sideways by keys,
// long lines folded onto the rows below with w (as less -S undone), searched
// with '/'.
#include <string>

#include "viewer/viewer_text.h"

namespace tarn {

struct Pc;

// Shows the text until Escape or q, on the host's window (the whole
// terminal, whatever its size), else on the 80x25 console. The rows above
// the last hold the text; the last a bar with the name, the position, the
// column and the keys, shortened to fit and never left out. Monochrome when
// pc.ColorMode is false: light grey or bright white on black, or reverse
// where the file's background is light. A resize is followed, and so is a
// file that grows or shrinks meanwhile (Refresh at every wake-up).
void RunTextViewer(Pc& pc, const std::string& name, ViewerText& text);

}  // namespace tarn
