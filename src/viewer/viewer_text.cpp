/*
 * Turns a byte source into numbered lines of coloured cells, without holding the whole text. Bytes
 * come through a small cache of blocks; Skip runs over lines quickly to build the index, while
 * Walk lays a line out cell by cell. The index grows at one place, the frontier, and Advance must
 * be told of each line passed there. Any indexed line is then reached from the nearest kept mark
 * before it, which holds both an offset and the colour in force. Refresh drops the cache and cuts
 * the index back when the source has changed.
 */
#include "viewer/viewer_text.h"

#include <algorithm>
#include <cstring>

#include "console/colours.h"

namespace tarn {
namespace {

constexpr size_t kBlocks = 8;       // blocks kept: a screen's lines and a search's
constexpr long kMaxMove = 80;       // a cursor move right goes no further than a screen
constexpr uint64_t kMaxSequence = 42;  // an escape sequence longer than this is none

// Colour and moves take plain numbers; a private form (ESC [ ? ... m) is none.
bool PlainParams(std::string_view params) {
  // An empty string passes, so ESC [ m counts as plain. ApplySgr relies on this test: it takes
  // every byte but ';' for a digit.
  return std::all_of(params.begin(), params.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// The parameters of ESC [ ... m applied to a colour. An empty parameter is 0.
void ApplySgr(std::string_view params, ViewerCell& c) {
  size_t i = 0;
  do {
    long p = 0;
    while (i < params.size() && params[i] != ';') {
      // Stops growing at four digits, so a long run of digits cannot overflow, and no case below
      // matches so large a number.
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
      // Only the three hue bits are replaced; bright (8) and blinking (16) stay as they were.
      c.fg = static_cast<uint8_t>((c.fg & ~7) | kAnsiToPc[p - 30]);
    } else if (p == 39) {
      c.fg |= 7;
    } else if (p >= 40 && p <= 47) {
      c.bg = static_cast<uint8_t>(kAnsiToPc[p - 40]);
    } else if (p == 49) {
      c.bg = 0;
    } else if (p >= 90 && p <= 97) {
      // Bright is set here whatever it was before, and only blinking is kept.
      c.fg = static_cast<uint8_t>((c.fg & 16) | 8 | kAnsiToPc[p - 90]);
    } else if (p >= 100 && p <= 107) {
      c.bg = static_cast<uint8_t>(kAnsiToPc[p - 100]);
    }
  } while (i <= params.size());
}

// Only a to z are folded; any other byte, accented letters included, must match exactly.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

size_t FindFolded(const std::string& hay, const std::string& needle, size_t from) {
  if (needle.empty() || hay.size() < needle.size()) return std::string::npos;
  // Written as a sum because hay.size() - needle.size() - from could wrap; a start past the end
  // simply finds nothing.
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && Fold(hay[i + k]) == Fold(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

ViewerText::ViewerText(std::string_view bytes)
    : owned_(std::make_unique<MemorySource>(bytes)), source_(*owned_), blockSize_(64 * 1024) {
  Reset(source_.Now());
  marks_.push_back(Mark{});
  complete_ = size_ == 0;
}

ViewerText::ViewerText(ByteSource& source, size_t blockSize)
    : source_(source), blockSize_(std::max<size_t>(blockSize, 1)) {
  Reset(source_.Now());
  marks_.push_back(Mark{});
  complete_ = size_ == 0;
}

void ViewerText::Reset(const ByteSource::State& state) {
  state_ = state;
  blocks_.clear();
  blocks_.reserve(kBlocks);
  // With a length of 0 the quick test in ByteAt fails for any offset, so the next read goes to
  // ByteSlow and not to a freed block.
  cur_ = nullptr;
  curStart_ = curLen_ = 0;
  size_ = state.size;
  // DOS text files may end with ^Z, the end-of-file mark: no text.
  if (size_ > 0) {
    // Only size_ gives way to the mark; state_ keeps the size as reported, or Refresh would see a
    // change each time.
    char last = 0;
    Result<size_t> got = source_.ReadAt(size_ - 1, &last, 1);
    if (got && *got == 1 && last == 0x1A) --size_;
  }
}

int ViewerText::ByteSlow(uint64_t at) {
  if (at >= size_) return -1;
  // Blocks start at multiples of the block size: with 65536, byte 70000 lies in the block from
  // 65536.
  const uint64_t start = at - at % blockSize_;
  auto hit = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.start == start; });
  if (hit == blocks_.end()) {
    if (blocks_.size() < kBlocks) {
      blocks_.emplace_back();
      hit = blocks_.end() - 1;
    } else {
      // The cache is full: the block used longest ago gives up its place.
      hit = std::min_element(blocks_.begin(), blocks_.end(), [](const Block& a, const Block& b) { return a.used < b.used; });
    }
    hit->start = start;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(blockSize_, size_ - start));
    hit->data.resize(want);
    size_t have = 0;
    // A source may return less than asked, so reading goes on until the block is full, the source
    // ends or a read fails.
    while (have < want) {
      Result<size_t> got = source_.ReadAt(start + have, hit->data.data() + have, want - have);
      if (!got) {
        readError_ = got.error().reason;
        break;
      }
      if (*got == 0) break;  // shorter than it said: Refresh will tell
      have += *got;
    }
    // Cut to what arrived, so that offsets beyond it give -1 below instead of filler bytes.
    hit->data.resize(have);
  }
  hit->used = ++uses_;
  cur_ = hit->data.data();
  curStart_ = hit->start;
  curLen_ = hit->data.size();
  if (at - curStart_ >= curLen_) return -1;
  return static_cast<unsigned char>(cur_[at - curStart_]);
}

// The view points into a cached block that a later ByteAt may reuse, so callers must finish with
// it before reading elsewhere.
std::string_view ViewerText::Span(uint64_t at) {
  if (ByteAt(at) < 0) return {};
  const uint64_t end = std::min(curStart_ + curLen_, size_);
  return std::string_view(cur_ + (at - curStart_), static_cast<size_t>(end - at));
}

uint64_t ViewerText::CsiEnd(uint64_t at, char& final, std::string& params) {
  if (ByteAt(at) != 27 || ByteAt(at + 1) != '[') return at;
  params.clear();
  uint64_t j = at + 2;
  bool intermediate = false;
  // The limit counts from the ESC, so at most 42 bytes belong to a sequence. One parameter byte
  // after an intermediate also ends the attempt.
  for (; j - at < kMaxSequence; ++j) {
    const int b = ByteAt(j);
    if (b >= 0x30 && b <= 0x3F && !intermediate) {
      params += static_cast<char>(b);
    } else if (b >= 0x20 && b <= 0x2F) {
      intermediate = true;
    } else if (b >= 0x40 && b <= 0x7E) {
      // With an intermediate byte it is no colour or move of ours: dropped.
      final = intermediate ? '\0' : static_cast<char>(b);
      return j + 1;
    } else {
      return at;  // a byte no sequence holds (or the end): no sequence
    }
  }
  return at;
}

// Must end lines exactly where Walk does, or the marks and the cells would disagree. Looking for
// LF alone is enough, since the CR of a CR LF is passed over on the way.
void ViewerText::Skip(Mark& m) {
  uint64_t i = m.offset;
  ViewerCell cur = m.colour;
  std::string params;
  while (i < size_) {
    const std::string_view s = Span(i);
    if (s.empty()) {
      i = size_;  // unreadable: the text ends here
      break;
    }
    const char* p = s.data();
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', s.size()));
    const size_t upto = lf ? static_cast<size_t>(lf - p) : s.size();
    // Only an ESC before the line's LF matters here. Its position is taken before CsiEnd reads on,
    // as that may replace the block behind p.
    if (const char* esc = static_cast<const char*>(std::memchr(p, 27, upto))) {
      i += static_cast<uint64_t>(esc - p);
      char final = 0;
      const uint64_t end = CsiEnd(i, final, params);
      if (end == i) {
        // No sequence starts here, so the ESC is passed as one ordinary byte.
        ++i;
        continue;
      }
      if (final == 'm' && PlainParams(params)) ApplySgr(params, cur);
      i = end;
      continue;
    }
    i += upto;
    if (lf) {
      ++i;
      break;
    }
  }
  m.offset = i;
  m.colour = ViewerCell{' ', cur.fg, cur.bg};
}

// Without toLineEnd the walk may return early and leave m untouched, so m is then no start for the
// next line.
template <typename F>
void ViewerText::Walk(Mark& m, F&& cell, bool toLineEnd) {
  uint64_t i = m.offset;
  size_t col = 0;
  bool going = true;
  ViewerCell cur = m.colour;
  std::string params;
  auto emit = [&](uint8_t ch) {
    if (going) {
      ViewerCell c = cur;
      c.ch = ch;
      going = cell(col, c);
    }
    // Columns are counted even once cell has refused one, so that tab stops stay right and the
    // loops below end.
    ++col;
  };
  while (i < size_) {
    const int b = ByteAt(i);
    if (b < 0) {
      i = size_;  // unreadable: the text ends here
      break;
    }
    if (b == '\n') {
      ++i;
      break;
    }
    if (b == '\r' && ByteAt(i + 1) == '\n') {
      i += 2;
      break;
    }
    if (b == '\t') {
      // At least one blank is given: a tab at column 3 gives 5, and one at column 8 gives 8, up to
      // 16.
      do emit(' ');
      while (col % 8 != 0);
      ++i;
      continue;
    }
    if (b == 27) {
      char final = 0;
      const uint64_t end = CsiEnd(i, final, params);
      if (end != i) {
        if (final == 'm' && PlainParams(params)) {
          ApplySgr(params, cur);
        } else if (final == 'C' && PlainParams(params)) {
          long count = 0;
          for (char d : params) {
            if (d == ';') break;
            if (count < kMaxMove) count = count * 10 + (d - '0');
          }
          // A missing or zero count moves by one, and 250 is held to 80.
          for (long k = 0; k < std::clamp(count, 1L, kMaxMove); ++k) emit(' ');
        }
        i = end;
        continue;
      }
    }
    emit(static_cast<uint8_t>(b));
    ++i;
    // Nothing more is wanted from this line, and the caller needs no next start.
    if (!going && !toLineEnd) return;
  }
  m.offset = i;
  m.colour = ViewerCell{' ', cur.fg, cur.bg};
}

void ViewerText::Advance(const Mark& next) {
  ++frontierLine_;
  frontier_ = next;
  if (frontier_.offset >= size_)
    complete_ = true;
  else if (frontierLine_ % kStride == 0)
    marks_.push_back(frontier_);
}

bool ViewerText::HasLine(size_t line) {
  while (!complete_ && frontierLine_ <= line) {
    Mark m = frontier_;
    Skip(m);
    Advance(m);
  }
  // frontierLine_ counts the lines already passed, so the frontier line itself is known only once
  // it has been skipped.
  return line < frontierLine_;
}

size_t ViewerText::LineCount() {
  // No file has so many lines, so the loop in HasLine runs until the index is complete.
  HasLine(static_cast<size_t>(-1) - 1);
  return frontierLine_;
}

void ViewerText::IndexUpTo(uint64_t offset) {
  while (!complete_ && frontier_.offset < offset) {
    Mark m = frontier_;
    Skip(m);
    Advance(m);
  }
}

ViewerText::Mark ViewerText::Start(size_t line) {
  Mark m = marks_[line / kStride];
  for (size_t l = line - line % kStride; l < line; ++l) Skip(m);
  return m;
}

std::vector<ViewerCell> ViewerText::Cells(size_t line, size_t from, size_t count) {
  std::vector<ViewerCell> out;
  if (count == 0 || !HasLine(line)) return out;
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

std::string ViewerText::Plain(size_t line) {
  std::string s;
  if (!HasLine(line)) return s;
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

bool ViewerText::Find(const std::string& needle, size_t& line, size_t& col) {
  if (needle.empty() || !HasLine(0)) return false;
  // When the line does not exist, HasLine has completed the index, so the search starts at the
  // last line.
  const size_t first = HasLine(line) ? line : frontierLine_ - 1;
  size_t l = first;
  Mark m = Start(first);
  // Line after line from one start, indexing what it passes; round from the
  // file's start, and the first line once more from its beginning.
  for (bool round = false;;) {
    std::string plain;
    // Noted before the walk, which moves m on to the next line; Advance then takes that start, and
    // the line is not read a second time for the index.
    const bool frontier = l == frontierLine_ && !complete_;
    Walk(
        m,
        [&](size_t, const ViewerCell& c) {
          plain += static_cast<char>(c.ch);
          return true;
        },
        true);
    if (frontier) Advance(m);
    const size_t at = FindFolded(plain, needle, l == first && !round ? col : 0);
    if (at != std::string::npos) {
      line = l;
      col = at;
      return true;
    }
    if (l == first && round) return false;
    ++l;
    if (complete_ && l >= frontierLine_) {
      l = 0;
      m = Mark{};
    }
    if (l == first) round = true;
  }
}

bool ViewerText::Refresh() {
  const ByteSource::State now = source_.Now();
  if (now == state_) return false;
  // Saved before Reset overwrites size_, as both ends are needed below.
  const uint64_t before = size_;
  Reset(now);
  readError_.clear();
  // What lies before the smaller end stands (a file written on grows at its
  // end); the index from there is made again as it is asked for.
  const uint64_t keep = std::min(before, size_);
  while (marks_.size() > 1 && marks_.back().offset >= keep) marks_.pop_back();
  frontierLine_ = (marks_.size() - 1) * kStride;
  frontier_ = marks_.back();
  complete_ = frontier_.offset >= size_;
  return true;
}

}  // namespace tarn
