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

constexpr size_t kSideStep = 8;  // columns per Left or Right
// Indexed before the first screen: a small file is counted at once, a large
// one costs a millisecond.
constexpr uint64_t kHeadStart = 1 << 20;

// The keys on the bar, longest first: the first that fits is shown, and the
// last always is (the name gives way to it).
constexpr const char* kHints[] = {
    "\x18\x19\x1b\x1a PgUp PgDn Home End / Find n Next w Wrap Esc Quit ",
    "\x18\x19\x1b\x1a PgUp PgDn / Find n Next w Wrap Esc Quit ",
    "\x18\x19\x1b\x1a PgUp PgDn / n w Esc ",
    "/ n w Esc ",
};

class Viewer {
 public:
  Viewer(Pc& pc, std::string name, ViewerText& text) : pc_(pc), name_(std::move(name)), text_(text) {
    grid_ = pc.host.Window();
    if (!grid_) grid_ = &own_;  // a host with the console alone
  }

  void Loop() {
    text_.IndexUpTo(kHeadStart);
    Draw();
    InputEvent ev;
    for (;;) {
      PollInput(pc_, ev, false);
      if (ev.scan == 0 && ev.ascii == 0) {
        // A wake-up without a key: the window's size, the file's length.
        if (Refresh() || Resized()) {
          Clamp();
          Draw();
        }
        continue;
      }
      Refresh();
      message_.clear();
      const long page = TextRows();
      switch (ev.scan) {
        case kScanEsc: return;
        case kScanUp: Scroll(-1); break;
        case kScanDown: Scroll(1); break;
        case kScanPgUp: Scroll(-page); break;
        case kScanPgDn: Scroll(page); break;
        case kScanLeft:
          if (!wrap_) left_ = left_ > kSideStep ? left_ - kSideStep : 0;
          break;
        case kScanRight:
          if (!wrap_ && MoreOnTheRight()) left_ += kSideStep;
          break;
        case kScanHome: top_ = seg_ = left_ = 0; break;
        case kScanEnd: ToEnd(); break;
        default:
          if (ev.ascii == 'q' || ev.ascii == 'Q') return;
          if (ev.ascii == ' ') Scroll(page);
          if (ev.ascii == '/') AskAndFind();
          if (ev.ascii == 'n' || ev.ascii == 'N') FindNext();
          if (ev.ascii == 'w' || ev.ascii == 'W') ToggleWrap();
          break;
      }
      Clamp();
      Draw();
    }
  }

 private:
  int Rows() const { return grid_->Rows(); }
  size_t Cols() const { return static_cast<size_t>(grid_->Cols()); }
  // Every row but the last holds text.
  int TextRows() const { return std::max(0, Rows() - 1); }
  size_t Page() const { return static_cast<size_t>(TextRows()); }

  // The file again; what changed is counted afresh up to the head start.
  bool Refresh() {
    if (!text_.Refresh()) return false;
    text_.IndexUpTo(kHeadStart);
    return true;
  }

  bool Resized() {
    const bool changed = Rows() != drawnRows_ || grid_->Cols() != drawnCols_;
    return changed;
  }

  // --- where the screen starts: line top_, and in wrap mode its row seg_ ---

  size_t MaxTop() {
    const size_t n = text_.LineCount();
    return n > Page() ? n - Page() : 0;
  }
  // Rows a line takes when folded (at least one). The whole line is walked:
  // only where its last row is wanted.
  size_t Segments(size_t line) {
    const size_t width = text_.Plain(line).size();
    return width == 0 ? 1 : (width + Cols() - 1) / Cols();
  }
  // Whether the folded line has a row `seg`: a cell at its first column.
  bool HasSegment(size_t line, size_t seg) { return seg == 0 || !text_.Cells(line, seg * Cols(), 1).empty(); }
  // Rows of the folded line from its row `seg`, counted up to `most` only: a
  // line of megabytes costs what a page holds.
  size_t SegmentsFrom(size_t line, size_t seg, size_t most) {
    const size_t width = text_.Cells(line, seg * Cols(), most * Cols()).size();
    return width == 0 ? 1 : (width + Cols() - 1) / Cols();
  }
  bool RowDown() {
    if (HasSegment(top_, seg_ + 1)) {
      ++seg_;
      return true;
    }
    if (!text_.HasLine(top_ + 1)) return false;
    ++top_;
    seg_ = 0;
    return true;
  }
  bool RowUp() {
    if (seg_ > 0) {
      --seg_;
      return true;
    }
    if (top_ == 0) return false;
    --top_;
    seg_ = Segments(top_) - 1;
    return true;
  }
  // Whether a full page of rows follows the start, in either mode.
  bool FullPageBelow() {
    if (Page() == 0) return true;
    if (!wrap_) return text_.HasLine(top_ + Page() - 1);
    size_t rows = SegmentsFrom(top_, seg_, Page());
    for (size_t l = top_ + 1; rows < Page() && text_.HasLine(l); ++l) rows += SegmentsFrom(l, 0, Page() - rows);
    return rows >= Page();
  }
  // The last page: the start that shows the file's end on the last row.
  void ToEnd() {
    if (!wrap_) {
      top_ = MaxTop();
      return;
    }
    const size_t n = text_.LineCount();
    top_ = n > 0 ? n - 1 : 0;
    seg_ = n > 0 ? Segments(top_) - 1 : 0;
    for (size_t rows = 1; rows < Page() && RowUp(); ++rows) {
    }
  }
  // Not past the last page (after a scroll, a resize, a file that shrank).
  void Clamp() {
    if (!text_.HasLine(top_)) {
      ToEnd();
      return;
    }
    if (wrap_ && !HasSegment(top_, seg_)) seg_ = Segments(top_) - 1;
    if (!FullPageBelow()) {
      const size_t t = top_, s = seg_;
      ToEnd();
      if (t < top_ || (t == top_ && s < seg_)) top_ = t, seg_ = s;  // a short file stays at its top
    }
  }
  void Scroll(long by) {
    if (wrap_) {
      for (long i = 0; i < by && RowDown(); ++i) {
      }
      for (long i = 0; i > by && RowUp(); --i) {
      }
      return;
    }
    if (by < 0) {
      top_ = top_ > static_cast<size_t>(-by) ? top_ - static_cast<size_t>(-by) : 0;
    } else {
      top_ += static_cast<size_t>(by);
      // Clamp pulls it back from past the end.
    }
  }
  void ToggleWrap() {
    wrap_ = !wrap_;
    seg_ = 0;
    left_ = 0;
  }
  // Whether a row on the screen goes on past its right edge.
  bool MoreOnTheRight() {
    for (size_t r = 0; r < Page(); ++r)
      if (!text_.Cells(top_ + r, left_ + Cols(), 1).empty()) return true;
    return false;
  }

  // --- drawing ---------------------------------------------------------------

  uint8_t Look(const ViewerCell& c) const {
    if (pc_.ColorMode) return MakeAttr(c.fg, c.bg);
    // Monochrome: light backgrounds become reverse, dark ones plain text,
    // bright where the file asked for bright, so headings still stand out.
    if (c.bg == 0 || c.bg == 2 || c.bg == 4) return MakeAttr((c.fg & 8) ? 15 : 7, 0);
    return MakeAttr(0, 7);
  }

  // One text row: `cells` from the line's column `first`.
  void DrawRow(int row, size_t line, size_t first, const ViewerCell* cells, size_t n) {
    const uint8_t mark = pc_.ColorMode ? MakeAttr(14, 4) : MakeAttr(15, 0);
    for (size_t c = 0; c < Cols(); ++c) {
      const int col = static_cast<int>(c) + 1;
      if (c >= n) {
        grid_->Set(row, col, ' ', MakeAttr(7, 0));
        continue;
      }
      const size_t at = first + c;
      const bool marked = matching_ && line == matchLine_ && at >= matchCol_ && at < matchCol_ + find_.size();
      grid_->Set(row, col, cells[c].ch, marked ? mark : Look(cells[c]));
    }
  }

  void Bar(std::string left, const std::string& right) {
    const size_t width = Cols();
    // The keys stay: the name and position give way first.
    if (left.size() + right.size() > width) left.resize(width > right.size() ? width - right.size() : 0);
    std::string bar = left + std::string(width > left.size() + right.size() ? width - left.size() - right.size() : 0, ' ') + right;
    bar.resize(width, ' ');
    const uint8_t attr = pc_.ColorMode ? MakeAttr(0, 3) : MakeAttr(0, 7);
    for (size_t c = 0; c < width; ++c) grid_->Set(Rows(), static_cast<int>(c) + 1, static_cast<uint8_t>(bar[c]), attr);
  }

  std::string Position() {
    char pos[96];
    if (!text_.HasLine(0)) return "(empty)";
    const size_t last = BottomLine() + 1;
    if (text_.Complete())
      std::snprintf(pos, sizeof pos, "%zu-%zu of %zu", top_ + 1, last, text_.KnownLines());
    else
      std::snprintf(pos, sizeof pos, "%zu-%zu of %zu+", top_ + 1, last, text_.KnownLines());
    std::string s = pos;
    if (wrap_) return s + "  Wrap";
    std::snprintf(pos, sizeof pos, "  Col %zu", left_ + 1);
    return s + pos;
  }
  // The last line with a row on the screen.
  size_t BottomLine() {
    if (!wrap_) {
      size_t last = top_;
      while (last + 1 < top_ + Page() && text_.HasLine(last + 1)) ++last;
      return last;
    }
    return bottom_;
  }

  void Draw() {
    drawnRows_ = Rows();
    drawnCols_ = grid_->Cols();
    int row = 1;
    bottom_ = top_;
    if (!wrap_) {
      for (; row <= TextRows(); ++row) {
        const size_t line = top_ + static_cast<size_t>(row - 1);
        const std::vector<ViewerCell> cells = text_.Cells(line, left_, Cols());
        DrawRow(row, line, left_, cells.data(), cells.size());
      }
    } else {
      // A folded line is walked once for all its rows on the screen.
      for (size_t line = top_, seg = seg_; row <= TextRows() && text_.HasLine(line); ++line, seg = 0) {
        const size_t rowsLeft = static_cast<size_t>(TextRows() - row + 1);
        const std::vector<ViewerCell> cells = text_.Cells(line, seg * Cols(), rowsLeft * Cols());
        size_t k = 0;
        do {
          const size_t n = std::min(Cols(), cells.size() - std::min(cells.size(), k));
          DrawRow(row++, line, seg * Cols() + k, cells.data() + std::min(k, cells.size()), n);
          k += Cols();
        } while (k < cells.size() && row <= TextRows());
        bottom_ = line;
      }
      for (; row <= TextRows(); ++row) DrawRow(row, static_cast<size_t>(-1), 0, nullptr, 0);
    }
    std::string left = " " + name_ + "  " + Position();
    if (!message_.empty()) left += "  " + message_;
    if (!text_.ReadError().empty()) left += "  Read error: " + text_.ReadError();
    const char* hints = kHints[std::size(kHints) - 1];
    for (const char* h : kHints)
      if (left.size() + std::char_traits<char>::length(h) + 1 <= Cols()) {
        hints = h;
        break;
      }
    Bar(left, hints);
    grid_->Cursor(Rows(), grid_->Cols(), false);
    Show();
  }

  // Without a window of the host's own, the picture goes onto the console.
  void Show() {
    if (grid_ != &own_) return;
    for (int r = 1; r <= own_.Rows(); ++r)
      for (int c = 1; c <= own_.Cols(); ++c) pc_.con.SetCell(r, c, own_.At(r, c).ch, own_.At(r, c).attr);
    pc_.con.Locate(own_.CursorRow(), own_.CursorCol(), own_.CursorVisible() ? 1 : 0);
  }

  // --- search ----------------------------------------------------------------

  // The search text typed on the bar; Enter searches, Escape gives up.
  void AskAndFind() {
    std::string typed;
    InputEvent ev;
    for (;;) {
      Bar(" Find: " + typed, "Enter Search  Esc Cancel ");
      grid_->Cursor(Rows(), static_cast<int>(std::min(Cols(), 8 + typed.size())), true);
      Show();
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
    if (wrap_) {
      top_ = line;
      seg_ = col / Cols();
      for (int i = 0; i < 2 && RowUp(); ++i) {
      }
      return;
    }
    if (line < top_ || line >= top_ + Page()) top_ = line > 2 ? line - 2 : 0;
    const size_t end = col + find_.size();
    if (col < left_ || end > left_ + Cols()) left_ = end <= Cols() ? 0 : col - std::min<size_t>(col, 20);
  }

  Pc& pc_;
  std::string name_;
  ViewerText& text_;
  CellGrid* grid_ = nullptr;
  CellGrid own_;
  int drawnRows_ = 0, drawnCols_ = 0;
  size_t top_ = 0, seg_ = 0, left_ = 0;
  size_t bottom_ = 0;  // wrap mode: the last line drawn
  bool wrap_ = false;
  std::string find_, message_;
  bool matching_ = false;
  size_t matchLine_ = 0, matchCol_ = 0;
};

}  // namespace

void RunTextViewer(Pc& pc, const std::string& name, ViewerText& text) {
  Viewer v(pc, name, text);
  v.Loop();
}

}  // namespace tarn
