#include "viewer/text_viewer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "console/colours.h"
#include "host/keys.h"
#include "pc/input.h"
#include "pc/pc.h"

namespace tarn {
namespace {

constexpr int kBarRow = 25;
constexpr int kWidth = 80;
constexpr int kSideStep = 8;    // columns per Left or Right
constexpr long kMaxMove = 80;   // a cursor move right goes no further than a screen


// The parameters of ESC [ ... m applied to a colour. An empty parameter is 0.
void ApplySgr(std::string_view params, ViewerCell& c) {
  size_t i = 0;
  do {
    long p = 0;
    while (i < params.size() && params[i] != ';') {
      if (p < 1000) p = p * 10 + (params[i] - '0');
      ++i;
    }
    ++i;  // past the ';'
    if (p == 0) {
      c.fg = 7, c.bg = 0;
    } else if (p == 1) {
      c.fg |= 8;
    } else if (p == 2 || p == 22) {
      c.fg &= ~8;
    } else if (p == 5 || p == 6) {
      c.fg |= 16;
    } else if (p == 25) {
      c.fg &= ~16;
    } else if (p == 7) {
      c.fg = 0, c.bg = 7;
    } else if (p == 8) {
      c.fg = 0, c.bg = 0;
    } else if (p >= 30 && p <= 37) {
      c.fg = static_cast<uint8_t>((c.fg & ~7) | kAnsiToPc[p - 30]);
    } else if (p == 39) {
      c.fg |= 7;
    } else if (p >= 40 && p <= 47) {
      c.bg = static_cast<uint8_t>(kAnsiToPc[p - 40]);
    } else if (p == 49) {
      c.bg = 0;
    } else if (p >= 90 && p <= 97) {
      c.fg = static_cast<uint8_t>((c.fg & 16) | 8 | kAnsiToPc[p - 90]);
    } else if (p >= 100 && p <= 107) {
      c.bg = static_cast<uint8_t>(kAnsiToPc[p - 100]);
    }
  } while (i <= params.size());
}

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

size_t FindFolded(const std::string& hay, const std::string& needle, size_t from) {
  if (needle.empty() || hay.size() < needle.size()) return std::string::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && Fold(hay[i + k]) == Fold(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

template <typename F>
void ViewerText::Walk(Mark& m, F&& cell, bool toLineEnd) const {
  const size_t n = bytes_.size();
  size_t i = m.offset;
  size_t col = 0;
  bool going = true;
  ViewerCell cur = m.colour;
  auto emit = [&](uint8_t ch) {
    if (going) {
      ViewerCell c = cur;
      c.ch = ch;
      going = cell(col, c);
    }
    ++col;
  };
  while (i < n) {
    const uint8_t b = static_cast<uint8_t>(bytes_[i]);
    if (b == '\n') {
      ++i;
      break;
    }
    if (b == '\r' && i + 1 < n && bytes_[i + 1] == '\n') {
      i += 2;
      break;
    }
    if (b == '\t') {
      do emit(' ');
      while (col % 8 != 0);
      ++i;
      continue;
    }
    if (b == 27 && i + 1 < n && bytes_[i + 1] == '[') {
      // Only a colour or a move right is taken as a sequence.
      size_t j = i + 2;
      while (j < n && j - i < 42 && ((bytes_[j] >= '0' && bytes_[j] <= '9') || bytes_[j] == ';')) ++j;
      if (j < n && (bytes_[j] == 'm' || bytes_[j] == 'C')) {
        std::string_view params = bytes_.substr(i + 2, j - i - 2);
        if (bytes_[j] == 'm') {
          ApplySgr(params, cur);
        } else {
          long count = 0;
          for (char d : params) {
            if (d == ';') break;
            if (count < kMaxMove) count = count * 10 + (d - '0');
          }
          for (long k = 0; k < std::clamp(count, 1L, kMaxMove); ++k) emit(' ');
        }
        i = j + 1;
        continue;
      }
    }
    emit(b);
    ++i;
    // Nothing more is wanted from this line, and the caller needs no next start.
    if (!going && !toLineEnd) return;
  }
  m.offset = i;
  m.colour = ViewerCell{' ', cur.fg, cur.bg};
}

ViewerText::ViewerText(std::string_view bytes) : bytes_(bytes) {
  // DOS text files may end with ^Z, the end-of-file mark: no text.
  if (!bytes_.empty() && bytes_.back() == 0x1A) bytes_.remove_suffix(1);
  Mark m{0, ViewerCell{}};
  while (m.offset < bytes_.size()) {
    if (lineCount_ % kStride == 0) marks_.push_back(m);
    Walk(m, [](size_t, const ViewerCell&) { return false; }, true);
    ++lineCount_;
  }
}

ViewerText::Mark ViewerText::Start(size_t line) const {
  Mark m = marks_[line / kStride];
  for (size_t l = line - line % kStride; l < line; ++l) Walk(m, [](size_t, const ViewerCell&) { return false; }, true);
  return m;
}

std::vector<ViewerCell> ViewerText::Cells(size_t line, size_t from, size_t count) const {
  std::vector<ViewerCell> out;
  if (line >= lineCount_ || count == 0) return out;
  Mark m = Start(line);
  // Walked to the window's end only: a line of megabytes costs what is shown.
  Walk(
      m,
      [&](size_t col, const ViewerCell& c) {
        if (col >= from + count) return false;
        if (col >= from) out.push_back(c);
        return true;
      },
      false);
  return out;
}

std::string ViewerText::Plain(size_t line) const {
  std::string s;
  if (line >= lineCount_) return s;
  Mark m = Start(line);
  Walk(
      m,
      [&](size_t, const ViewerCell& c) {
        s += static_cast<char>(c.ch);
        return true;
      },
      false);
  return s;
}

bool ViewerText::Find(const std::string& needle, size_t& line, size_t& col) const {
  if (needle.empty() || lineCount_ == 0) return false;
  const size_t first = std::min(line, lineCount_ - 1);
  Mark m = Start(first);
  // Line after line from one start; each line's text is built as it is passed.
  for (size_t step = 0; step <= lineCount_; ++step) {
    const size_t l = (first + step) % lineCount_;
    if (l == 0 && step > 0) m = Mark{0, ViewerCell{}};
    std::string plain;
    Walk(
        m,
        [&](size_t, const ViewerCell& c) {
          plain += static_cast<char>(c.ch);
          return true;
        },
        true);
    size_t at = FindFolded(plain, needle, step == 0 ? col : 0);
    if (at != std::string::npos) {
      line = l;
      col = at;
      return true;
    }
  }
  return false;
}

namespace {

class Viewer {
 public:
  Viewer(Pc& pc, std::string name, std::string_view bytes, std::function<int()> shownRows)
      : pc_(pc), con_(pc.con), name_(std::move(name)), text_(bytes), shownRows_(std::move(shownRows)) {}

  void Loop() {
    Fit();
    Draw();
    InputEvent ev;
    for (;;) {
      PollInput(pc_, ev, false);
      if (ev.scan == 0 && ev.ascii == 0) {
        if (Fit()) Draw();
        continue;
      }
      Fit();
      message_.clear();
      const long page = TextRows();
      switch (ev.scan) {
        case kScanEsc: return;
        case kScanUp: Scroll(-1); break;
        case kScanDown: Scroll(1); break;
        case kScanPgUp: Scroll(-page); break;
        case kScanPgDn: Scroll(page); break;
        case kScanLeft: left_ = left_ > kSideStep ? left_ - kSideStep : 0; break;
        case kScanRight:
          if (MoreOnTheRight()) left_ += kSideStep;
          break;
        case kScanHome: top_ = 0, left_ = 0; break;
        case kScanEnd: top_ = MaxTop(); break;
        default:
          if (ev.ascii == 'q' || ev.ascii == 'Q') return;
          if (ev.ascii == ' ') Scroll(page);
          if (ev.ascii == '/') AskAndFind();
          if (ev.ascii == 'n' || ev.ascii == 'N') FindNext();
          break;
      }
      Draw();
    }
  }

 private:
  // The text fills the rows the terminal shows above the bar.
  int TextRows() const { return kBarRow - firstRow_; }
  // Follows the terminal's rows; true when they changed.
  bool Fit() {
    const int shown = shownRows_ ? std::clamp(shownRows_(), 2, kBarRow) : kBarRow;
    const int first = kBarRow + 1 - shown;
    if (first == firstRow_) return false;
    firstRow_ = first;
    top_ = std::min(top_, MaxTop());
    return true;
  }
  size_t MaxTop() const {
    const size_t rows = static_cast<size_t>(TextRows());
    return text_.LineCount() > rows ? text_.LineCount() - rows : 0;
  }
  void Scroll(long by) {
    long t = static_cast<long>(top_) + by;
    top_ = static_cast<size_t>(std::clamp(t, 0L, static_cast<long>(MaxTop())));
  }
  // Whether a row on the screen goes on past its right edge.
  bool MoreOnTheRight() const {
    for (size_t r = 0; r < static_cast<size_t>(TextRows()); ++r)
      if (!text_.Cells(top_ + r, left_ + kWidth, 1).empty()) return true;
    return false;
  }

  uint8_t Look(const ViewerCell& c) const {
    if (pc_.ColorMode) return MakeAttr(c.fg, c.bg);
    // Monochrome: light backgrounds become reverse, dark ones plain text,
    // bright where the file asked for bright, so headings still stand out.
    if (c.bg == 0 || c.bg == 2 || c.bg == 4) return MakeAttr((c.fg & 8) ? 15 : 7, 0);
    return MakeAttr(0, 7);
  }

  void Bar(const std::string& left, const std::string& right) {
    std::string bar = left;
    if (bar.size() + right.size() < static_cast<size_t>(kWidth))
      bar += std::string(kWidth - bar.size() - right.size(), ' ') + right;
    bar.resize(kWidth, ' ');
    const uint8_t attr = pc_.ColorMode ? MakeAttr(0, 3) : MakeAttr(0, 7);
    for (int c = 1; c <= kWidth; ++c) con_.SetCell(25, c, static_cast<uint8_t>(bar[c - 1]), attr);
  }

  void Draw() {
    const uint8_t mark = pc_.ColorMode ? MakeAttr(14, 4) : MakeAttr(15, 0);
    // Rows the terminal leaves out stay blank.
    for (int r = 1; r < firstRow_; ++r)
      for (int c = 1; c <= kWidth; ++c) con_.SetCell(r, c, ' ', MakeAttr(7, 0));
    for (int r = firstRow_; r < kBarRow; ++r) {
      const size_t line = top_ + static_cast<size_t>(r - firstRow_);
      std::vector<ViewerCell> cells = text_.Cells(line, left_, kWidth);
      for (int c = 1; c <= kWidth; ++c) {
        if (c <= static_cast<int>(cells.size())) {
          const ViewerCell& cell = cells[c - 1];
          con_.SetCell(r, c, cell.ch, Look(cell));
        } else {
          con_.SetCell(r, c, ' ', MakeAttr(7, 0));
        }
      }
      if (matching_ && line == matchLine_) {
        for (size_t k = 0; k < find_.size(); ++k) {
          size_t at = matchCol_ + k;
          if (at < left_ || at >= left_ + kWidth) continue;
          int col = static_cast<int>(at - left_) + 1;
          con_.SetCell(r, col, con_.At(r, col).ch, mark);
        }
      }
    }
    const size_t n = text_.LineCount();
    char pos[96];
    if (n == 0)
      std::snprintf(pos, sizeof pos, "(empty)");
    else
      std::snprintf(pos, sizeof pos, "%zu-%zu of %zu  Col %zu", top_ + 1, std::min(n, top_ + TextRows()), n,
                    left_ + 1);
    std::string left = " " + name_ + "  " + pos;
    if (!message_.empty()) left += "  " + message_;
    Bar(left, "\x18\x19\x1b\x1a PgUp PgDn Home End / Find n Next Esc Quit ");
    con_.Locate(25, kWidth, 0);
  }

  // The search text typed on the bar; Enter searches, Escape gives up.
  void AskAndFind() {
    std::string typed;
    InputEvent ev;
    for (;;) {
      Bar(" Find: " + typed, "Enter Search  Esc Cancel ");
      con_.Locate(25, std::min(kWidth, 8 + static_cast<int>(typed.size())), 1);
      do PollInput(pc_, ev, false);
      while (ev.scan == 0 && ev.ascii == 0);
      if (ev.scan == kScanEsc) return;
      if (ev.ascii == 13) break;
      if (ev.ascii == 8) {
        if (!typed.empty()) typed.pop_back();
      } else if (ev.ascii >= 32 && ev.ascii != 127 && typed.size() < 50) {
        typed += static_cast<char>(ev.ascii);
      }
    }
    if (typed.empty()) return;
    find_ = typed;
    matching_ = false;
    FindNext();
  }

  // The next match after the current one (or from the top row), wrapping;
  // the screen moves so that the match shows, sideways too.
  void FindNext() {
    if (find_.empty()) return;
    size_t line = matching_ ? matchLine_ : top_;
    size_t col = matching_ ? matchCol_ + 1 : 0;
    if (!text_.Find(find_, line, col)) {
      matching_ = false;
      message_ = "Not found: " + find_;
      return;
    }
    matching_ = true;
    matchLine_ = line;
    matchCol_ = col;
    if (line < top_ || line >= top_ + TextRows()) top_ = std::min(line > 2 ? line - 2 : 0, MaxTop());
    const size_t end = col + find_.size();
    if (col < left_ || end > left_ + kWidth) left_ = end <= kWidth ? 0 : col - std::min<size_t>(col, 20);
  }

  Pc& pc_;
  Console& con_;
  std::string name_;
  ViewerText text_;
  std::function<int()> shownRows_;
  int firstRow_ = 1;  // the first text row the terminal shows
  size_t top_ = 0, left_ = 0;
  std::string find_, message_;
  bool matching_ = false;
  size_t matchLine_ = 0, matchCol_ = 0;
};

}  // namespace

void RunTextViewer(Pc& pc, const std::string& name, std::string_view fileBytes,
                   std::function<int()> shownRows) {
  Viewer v(pc, name, fileBytes, std::move(shownRows));
  v.Loop();
}

}  // namespace tarn
