#include "viewer/text_viewer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/run.h"
#include "console/input.h"
#include "host/keys.h"
#include "render/render.h"

namespace tarn {
namespace {

constexpr int kTextRows = 24;
constexpr int kWidth = 80;

struct Builder {
  std::vector<ViewerLine> lines;
  ViewerLine cur;
  void Cell(char c) {
    if (cur.plain.size() >= static_cast<size_t>(kWidth)) return;
    cur.text += c;
    cur.plain += c;
  }
  void End() {
    lines.push_back(std::move(cur));
    cur = {};
  }
};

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

// The colour sequence that puts the renderer where the console colour is.
std::string ColourPrefix(int fg, int bg) {
  static constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string s = "\x1b[0;";
  if (fg & 8) s += "1;";
  if (fg & 16) s += "5;";
  s += std::to_string(30 + kPcToAnsi[fg & 7]) + ";" + std::to_string(40 + kPcToAnsi[bg & 7]) + "m";
  return s;
}

class Viewer {
 public:
  Viewer(Run& run, std::string name, std::string_view bytes)
      : run_(run), con_(run.con), name_(std::move(name)), lines_(LayoutViewerText(bytes, run.ColorMode != 0)) {
    // Each row starts in the colour the rows before it left.
    con_.SetColour(7, 0);
    for (const ViewerLine& l : lines_) {
      start_.push_back({con_.Fg(), con_.Bg()});
      con_.Locate(1, 1);
      RenderColorText(run_, (&l == &lines_.front() ? std::string() : Prefix(start_.back())) + l.text, 2, 0);
    }
  }

  void Loop() {
    Draw();
    InputEvent ev;
    for (;;) {
      PollInput(run_, ev, 0);
      if (ev.scan == 0 && ev.ascii == 0) continue;
      message_.clear();
      const int page = kTextRows;
      switch (ev.scan) {
        case kScanEsc: return;
        case kScanUp: Scroll(-1); break;
        case kScanDown: Scroll(1); break;
        case kScanPgUp: Scroll(-page); break;
        case kScanPgDn: Scroll(page); break;
        case kScanHome: top_ = 0; break;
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
  struct Colour {
    int fg, bg;
  };
  std::string Prefix(Colour c) const { return ColourPrefix(c.fg, c.bg); }

  int MaxTop() const { return std::max(0, static_cast<int>(lines_.size()) - kTextRows); }
  void Scroll(int by) { top_ = std::clamp(top_ + by, 0, MaxTop()); }

  void Bar(const std::string& left, const std::string& right) {
    std::string bar = left;
    if (bar.size() + right.size() < static_cast<size_t>(kWidth))
      bar += std::string(kWidth - bar.size() - right.size(), ' ') + right;
    bar.resize(kWidth, ' ');
    const uint8_t attr = run_.ColorMode ? MakeAttr(0, 3) : MakeAttr(0, 7);
    for (int c = 1; c <= kWidth; ++c) con_.SetCell(25, c, static_cast<uint8_t>(bar[c - 1]), attr);
  }

  void Draw() {
    for (int r = 1; r <= kTextRows; ++r) {
      for (int c = 1; c <= kWidth; ++c) con_.SetCell(r, c, ' ', MakeAttr(7, 0));
      size_t i = static_cast<size_t>(top_ + r - 1);
      if (i >= lines_.size()) continue;
      con_.Locate(r, 1);
      con_.SetColour(start_[i].fg, start_[i].bg);
      RenderColorText(run_, (i == 0 ? std::string() : Prefix(start_[i])) + lines_[i].text, 2, 0);
      if (static_cast<int>(i) == matchLine_) {
        const uint8_t mark = run_.ColorMode ? MakeAttr(14, 4) : MakeAttr(0, 7);
        for (size_t k = 0; k < find_.size(); ++k) {
          int col = static_cast<int>(matchCol_ + k) + 1;
          if (col <= kWidth) con_.SetCell(r, col, con_.At(r, col).ch, mark);
        }
      }
    }
    int n = static_cast<int>(lines_.size());
    char pos[64];
    if (n == 0)
      std::snprintf(pos, sizeof pos, "(empty)");
    else
      std::snprintf(pos, sizeof pos, "%d-%d of %d", top_ + 1, std::min(n, top_ + kTextRows), n);
    std::string left = " " + name_ + "  " + pos;
    if (!message_.empty()) left += "  " + message_;
    Bar(left, "\x18\x19 PgUp PgDn Home End  / Find  n Next  Esc Quit ");
    con_.Locate(25, kWidth, 0);
  }

  // The search text typed on the bar; Enter searches, Escape gives up.
  void AskAndFind() {
    std::string typed;
    InputEvent ev;
    for (;;) {
      Bar(" Find: " + typed, "Enter Search  Esc Cancel ");
      con_.Locate(25, std::min(kWidth, 8 + static_cast<int>(typed.size())), 1);
      do PollInput(run_, ev, 0);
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
    matchLine_ = -1;
    FindNext();
  }

  // The next match after the current one (or from the top row), wrapping.
  void FindNext() {
    if (find_.empty()) return;
    const int n = static_cast<int>(lines_.size());
    int line = matchLine_ >= 0 ? matchLine_ : top_;
    size_t from = matchLine_ >= 0 ? matchCol_ + 1 : 0;
    for (int step = 0; step <= n; ++step) {
      int i = (line + step) % std::max(n, 1);
      if (i >= n) break;
      size_t at = FindFolded(lines_[i].plain, find_, step == 0 ? from : 0);
      if (at != std::string::npos) {
        matchLine_ = i;
        matchCol_ = at;
        if (i < top_ || i >= top_ + kTextRows) top_ = std::clamp(i - 2, 0, MaxTop());
        return;
      }
    }
    matchLine_ = -1;
    message_ = "Not found: " + find_;
  }

  tarn::Run& run_;
  Console& con_;
  std::string name_;
  std::vector<ViewerLine> lines_;
  std::vector<Colour> start_;
  int top_ = 0;
  std::string find_, message_;
  int matchLine_ = -1;
  size_t matchCol_ = 0;
};

}  // namespace

std::vector<ViewerLine> LayoutViewerText(std::string_view bytes, bool colour) {
  Builder b;
  size_t i = 0;
  while (i < bytes.size()) {
    // One line of the file, without its end.
    size_t end = bytes.find_first_of("\r\n", i);
    std::string_view raw = bytes.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    i = end == std::string_view::npos ? bytes.size() : end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);

    std::string text = PrepareColorText(raw, 0, colour, false);
    for (size_t k = 0; k < text.size(); ++k) {
      const uint8_t c = static_cast<uint8_t>(text[k]);
      if (c == 27) {
        // A sequence: collected up to its letter, as the renderer reads it.
        size_t j = k + 1;
        std::string seq;
        while (j < text.size() && seq.size() <= 40) {
          uint8_t d = static_cast<uint8_t>(text[j]);
          if ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z') || d <= 32) break;
          seq += text[j++];
        }
        if (j >= text.size()) break;  // unfinished at the end: nothing is shown
        const char fin = text[j];
        const bool letter = (fin >= 'A' && fin <= 'Z') || (fin >= 'a' && fin <= 'z');
        if (letter && fin == 'm') {
          b.cur.text += "\x1b" + seq + "m";
        } else if (letter && fin == 'C') {
          long n = seq.size() > 1 ? std::strtol(seq.c_str() + 1, nullptr, 10) : 1;
          for (long s = 0; s < std::clamp(n, 1L, static_cast<long>(kWidth)); ++s) b.Cell(' ');
        } else if (letter && std::string_view("ABDHfJKsuhL").find(fin) != std::string_view::npos) {
          // Cursor moves and clears would break the rows: left out.
        } else {
          // An unknown letter or an abandoned sequence: what was collected shows.
          for (char ch : seq) b.Cell(ch);
        }
        k = j;  // the letter (or the character that ended it) is used up
        continue;
      }
      if (c == '\r') {
        if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
        b.End();
        continue;
      }
      if (c == '\t') {
        do b.Cell(' ');
        while (b.cur.plain.size() % 8 != 0 && b.cur.plain.size() < static_cast<size_t>(kWidth));
        continue;
      }
      // What the console would act on instead of showing; ^Z ends old DOS files.
      if (c == '\n' || c == 7 || c == 8 || c == 11 || c == 12 || c == 26 || (c >= 28 && c <= 31)) continue;
      b.Cell(static_cast<char>(c));
    }
    b.End();
  }
  return b.lines;
}

void RunTextViewer(Run& run, const std::string& name, std::string_view fileBytes) {
  Viewer v(run, name, fileBytes);
  v.Loop();
}

}  // namespace tarn
