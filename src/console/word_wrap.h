#pragma once
// Long messages broken between words, so a path in them is never split
// where a blank would do.
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

class Console;

// Rows of at most `width` characters, broken at blanks (which are dropped
// at the break); a word longer than a row starts a row of its own and is
// cut only where it must be. `whole`, a part of the text such as a path
// that may hold blanks, counts as one word.
std::vector<std::string> BreakBetweenWords(std::string_view text, size_t width, std::string_view whole = {});

// Writes `text` from the cursor's column, broken between words at the right
// edge, and ends with a line break. Control characters are shown as glyphs.
void WriteWrapped(Console& con, std::string_view text, std::string_view whole = {});

}  // namespace tarn
