#include "edit/line_editor.h"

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

}  // namespace

int EditLineInPlace(Pc& pc, ToneQueue& tones, const LineEditOptions& options, std::string& text) {
  Console& con = pc.con;
  const int maxLength = options.maxLength;
  const int row = con.Row();
  const int start = con.Col();
  if (start + maxLength >= 80) return kLineEditNoRoom;
  if (static_cast<int>(text.size()) > maxLength || maxLength <= 0) return kLineEditTooLong;
  bool insertOnly = false;
  bool& overwrite = options.overwrite ? *options.overwrite : insertOnly;
  const Shapes& shapes = options.colourDisplay ? kColourShapes : kMonoShapes;
  con.SetCursorVisible(true);
  SetShape(con, shapes, overwrite);

  // A value read from a file may hold control bytes: they show as glyphs.
  auto show = [&](int from, int trailingBlanks) {
    if (from < static_cast<int>(text.size())) con.PutGlyphs(row, start + from, std::string_view(text).substr(from));
    con.PutGlyphs(row, start + static_cast<int>(text.size()), std::string(trailingBlanks, ' '));
  };

  show(0, 0);
  int pos = static_cast<int>(text.size());  // cursor, as an index into text
  con.Locate(row, start + pos);

  for (;;) {
    InputEvent ev;
    PollInput(pc, ev, false);
    if (ev.ascii == 0 && ev.scan == 0) continue;
    const int len = static_cast<int>(text.size());
    const bool extended = ev.ascii == 0 || ev.ascii == 0xE0;

    if (extended) {
      switch (ev.scan) {
        case kScanLeft:
          if (pos > 0) --pos; else Beep(tones);
          break;
        case kScanRight:
          if (pos < maxLength) {
            if (pos == len) {
              text += ' ';
              show(len, 0);
            }
            ++pos;
          } else {
            Beep(tones);
          }
          break;
        case kScanCtrlLeft: {
          int target = 0;
          for (int i = pos - 1; i >= 1; --i)
            if (text[i - 1] == ' ' && text[i] != ' ') {
              target = i;
              break;
            }
          pos = target;
          break;
        }
        case kScanCtrlRight: {
          int target = -1;
          for (int j = pos; j + 1 < len; ++j)
            if (text[j] == ' ' && text[j + 1] != ' ') {
              target = j + 1;
              break;
            }
          pos = target >= 0 ? target : EndOfText(text);
          break;
        }
        case kScanEnd: pos = EndOfText(text); break;
        case kScanHome: pos = 0; break;
        case kScanDelete:
          if (pos < len) {
            text.erase(pos, 1);
            show(0, 1);
          } else {
            Beep(tones);
          }
          break;
        case kScanInsert:
          overwrite = !overwrite;
          SetShape(con, shapes, overwrite);
          break;
        default: Beep(tones); break;
      }
    } else {
      const int c = ev.ascii;
      if (c == 13 || c == 27) {
        TrimTrailingSpaces(text);
        SetShape(con, shapes, false);
        con.Locate(row, start + pos);
        return c == 13 ? static_cast<int>(text.size()) : kLineEditEscape;
      } else if (c == 8) {
        if (pos > 0) {
          text.erase(pos - 1, 1);
          show(0, 1);
          --pos;
        } else {
          Beep(tones);
        }
      } else if (c == 25) {  // Ctrl+Y
        for (int i = 0; i < len; ++i) con.SetCell(row, start + i, ' ', con.Attr());
        text.clear();
        pos = 0;
      } else if (c >= 32 && c <= 126) {
        if (pos < maxLength) {
          if (pos == len)
            text += static_cast<char>(c);
          else if (!overwrite)
            text.insert(text.begin() + pos, static_cast<char>(c));
          else
            text[pos] = static_cast<char>(c);
          // A full line in insert mode loses its last character.
          if (static_cast<int>(text.size()) > maxLength) text.pop_back();
          show(0, 0);
          ++pos;
        } else {
          Beep(tones);
        }
      } else {
        Beep(tones);
      }
    }
    con.Locate(row, start + pos);
  }
}

}  // namespace tarn
