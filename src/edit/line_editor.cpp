#include "edit/line_editor.h"

#include <optional>
#include <string_view>

#include "console/text.h"
#include "host/keys.h"
#include "pc/input.h"
#include "pc/pc.h"
#include "sound/tone_queue.h"

namespace tarn {
namespace {

struct Shapes {
  int insertStart, insertStop, overStart, overStop;
};
constexpr Shapes kColourShapes{6, 7, 1, 7};
constexpr Shapes kMonoShapes{12, 14, 1, 14};

void SetShape(Console& con, const Shapes& s, bool overwrite) {
  if (overwrite)
    con.SetCursorShape(s.overStart, s.overStop);
  else
    con.SetCursorShape(s.insertStart, s.insertStop);
}

void Beep(ToneQueue& tones) { tones.Play(900, 1); }

// Index just after the last non-space character.
int EndOfText(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? 0 : static_cast<int>(e) + 1;
}

// Ctrl+Left: the start of the word before pos, else the line's start.
int WordLeft(const std::string& text, int pos) {
  for (int i = pos - 1; i >= 1; --i)
    if (text[i - 1] == ' ' && text[i] != ' ') return i;
  return 0;
}

// Ctrl+Right: the start of the next word, else the end of the text.
int WordRight(const std::string& text, int pos) {
  const int len = static_cast<int>(text.size());
  for (int j = pos; j + 1 < len; ++j)
    if (text[j] == ' ' && text[j + 1] != ' ') return j + 1;
  return EndOfText(text);
}

// One edit: the text where it stands on the row, the cursor in it, the mode.
class LineEdit {
 public:
  LineEdit(Console& con, ToneQueue& tones, std::string& text, int maxLength, const Shapes& shapes, bool& overwrite)
      : con_(con),
        tones_(tones),
        text_(text),
        maxLength_(maxLength),
        row_(con.Row()),
        start_(con.Col()),
        shapes_(shapes),
        overwrite_(overwrite) {}

  void Begin() {
    con_.SetCursorVisible(true);
    SetShape(con_, shapes_, overwrite_);
    Show(0, 0);
    pos_ = Len();
    PlaceCursor();
  }
  void PlaceCursor() { con_.Locate(row_, start_ + pos_); }
  void ExtendedKey(int scan);
  // The result of the edit when the key ends it (Enter, Escape), else nullopt.
  std::optional<int> TypedKey(int c);

 private:
  int Len() const { return static_cast<int>(text_.size()); }
  // A value read from a file may hold control bytes: they show as glyphs.
  void Show(int from, int trailingBlanks) {
    if (from < Len()) con_.PutGlyphs(row_, start_ + from, std::string_view(text_).substr(from));
    con_.PutGlyphs(row_, start_ + Len(), std::string(trailingBlanks, ' '));
  }
  void Refuse() { Beep(tones_); }
  void Type(char c);

  Console& con_;
  ToneQueue& tones_;
  std::string& text_;
  const int maxLength_, row_, start_;
  const Shapes& shapes_;
  bool& overwrite_;
  int pos_ = 0;  // cursor, as an index into text
};

void LineEdit::ExtendedKey(int scan) {
  const int len = Len();
  switch (scan) {
    case kScanLeft:
      if (pos_ > 0)
        --pos_;
      else
        Refuse();
      break;
    case kScanRight:
      if (pos_ >= maxLength_) {
        Refuse();
        break;
      }
      if (pos_ == len) {
        text_ += ' ';
        Show(len, 0);
      }
      ++pos_;
      break;
    case kScanCtrlLeft: pos_ = WordLeft(text_, pos_); break;
    case kScanCtrlRight: pos_ = WordRight(text_, pos_); break;
    case kScanEnd: pos_ = EndOfText(text_); break;
    case kScanHome: pos_ = 0; break;
    case kScanDelete:
      if (pos_ < len) {
        text_.erase(pos_, 1);
        Show(0, 1);
      } else {
        Refuse();
      }
      break;
    case kScanInsert:
      overwrite_ = !overwrite_;
      SetShape(con_, shapes_, overwrite_);
      break;
    default: Refuse(); break;
  }
}

std::optional<int> LineEdit::TypedKey(int c) {
  if (c == 13 || c == 27) {
    TrimTrailingSpaces(text_);
    SetShape(con_, shapes_, false);
    PlaceCursor();
    return c == 13 ? Len() : kLineEditEscape;
  }
  if (c == 8) {
    if (pos_ > 0) {
      text_.erase(pos_ - 1, 1);
      Show(0, 1);
      --pos_;
    } else {
      Refuse();
    }
  } else if (c == 25) {  // Ctrl+Y
    for (int i = 0; i < Len(); ++i) con_.SetCell(row_, start_ + i, ' ', con_.Attr());
    text_.clear();
    pos_ = 0;
  } else if (c >= 32 && c <= 126 && pos_ < maxLength_) {
    Type(static_cast<char>(c));
  } else {
    Refuse();
  }
  return std::nullopt;
}

void LineEdit::Type(char c) {
  if (pos_ == Len())
    text_ += c;
  else if (!overwrite_)
    text_.insert(text_.begin() + pos_, c);
  else
    text_[pos_] = c;
  // A full line in insert mode loses its last character.
  if (Len() > maxLength_) text_.pop_back();
  Show(0, 0);
  ++pos_;
}

}  // namespace

int EditLineInPlace(Pc& pc, ToneQueue& tones, const LineEditOptions& options, std::string& text) {
  Console& con = pc.con;
  const int maxLength = options.maxLength;
  if (con.Col() + maxLength >= 80) return kLineEditNoRoom;
  if (static_cast<int>(text.size()) > maxLength || maxLength <= 0) return kLineEditTooLong;
  bool insertOnly = false;
  bool& overwrite = options.overwrite ? *options.overwrite : insertOnly;
  LineEdit edit(con, tones, text, maxLength, options.colourDisplay ? kColourShapes : kMonoShapes, overwrite);
  edit.Begin();
  for (;;) {
    InputEvent ev;
    PollInput(pc, ev, false);
    if (ev.ascii == 0 && ev.scan == 0) continue;
    if (ev.ascii == 0 || ev.ascii == 0xE0) {
      edit.ExtendedKey(ev.scan);
    } else if (std::optional<int> result = edit.TypedKey(ev.ascii)) {
      return *result;
    }
    edit.PlaceCursor();
  }
}

}  // namespace tarn
