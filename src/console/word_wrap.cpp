#include "console/word_wrap.h"

#include <algorithm>

#include "console/console.h"

namespace tarn {

std::vector<std::string> BreakBetweenWords(std::string_view text, size_t width, std::string_view whole) {
  std::vector<std::string> rows;
  if (width == 0) return rows;
  size_t wholeAt = whole.empty() ? std::string_view::npos : text.find(whole);
  std::string row;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    if (wholeAt != std::string_view::npos && wholeAt >= i && wholeAt < end) {
      end = text.find(' ', wholeAt + whole.size());
      if (end == std::string_view::npos) end = text.size();
    }
    std::string_view word = text.substr(i, end - i);
    if (!row.empty() && row.size() + 1 + word.size() > width) {
      rows.push_back(row);
      row.clear();
    }
    if (!row.empty() || (i > 0 && word.empty())) row += ' ';
    // Only a word wider than a whole row is cut.
    while (row.empty() && word.size() > width) {
      rows.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    row += word;
    i = end + 1;
  }
  if (!row.empty() || rows.empty()) rows.push_back(row);
  return rows;
}

void WriteWrapped(Console& con, std::string_view text, std::string_view whole) {
  std::vector<std::string> rows = BreakBetweenWords(text, static_cast<size_t>(kCols), whole);
  // Mid-row, a first row that does not fit what is left starts on the next.
  size_t left = static_cast<size_t>(std::max(0, kCols - con.Col() + 1));
  if (con.Col() > 1 && rows[0].size() > left) con.Put(13);
  // A full row leaves the wrap pending, so one line break ends every row.
  for (const std::string& r : rows) {
    con.WriteGlyphs(r);  // names from files and variables: controls shown, not obeyed
    con.Put(13);
  }
}

}  // namespace tarn
