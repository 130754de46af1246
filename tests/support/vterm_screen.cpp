/*
 * Bytes given to Feed() go into libvterm, which keeps the grid of cells; cursor, modes, bells and
 * replies come back through callbacks and are stored in the object. Cell() reads one cell on
 * demand and turns it into UTF-8, CP437 and PC colours, and Text() and Dump() are built on it.
 * Positions are 1-based for callers and 0-based in libvterm, so Cell() and MoveCursor shift them
 * by one.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include <array>

#include "console/cp437.h"

namespace tarn::test {

namespace {

// ANSI colour order (red first) to the PC's (blue first).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// In PC colour order, so the index of a match is the colour number: 0xAA5500, the PC's brown, is
// 6.
constexpr std::array<uint32_t, 16> kVga = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The default test comes first because a default colour in libvterm still carries an index or RGB
// value that would otherwise be matched.
int PcColour(const VTermColor& c, bool bold, bool isFg) {
  if (isFg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    int i = c.indexed.idx;
    if (i >= 16) return -1;
    // The low three bits are reordered and the bright bit is kept: ANSI 9 gives 4 + 8 = 12, ANSI 3
    // gives 6.
    int pc = kAnsiToPc[i & 7] + (i & 8);
    if (isFg && bold && pc < 8) pc += 8;  // the Linux console's bright foreground
    return pc;
  }
  // RGB must match exactly and bold does not brighten it.
  uint32_t rgb = (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
  for (int i = 0; i < 16; ++i)
    if (kVga[i] == rgb) return i;
  return -1;
}

// The lead byte tells the length and each further byte carries six bits: U+2588 becomes E2 96 88.
void AppendUtf8Code(std::string& out, uint32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

// Static functions, since libvterm takes plain C pointers; `user` brings back the VtermScreen. The
// struct stays outside the unnamed namespace so that the header's friend declaration names it.
struct VtermCallbacks {
  static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* s = static_cast<VtermScreen*>(user);
    s->curRow_ = pos.row + 1;
    s->curCol_ = pos.col + 1;
    (void)visible;
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<VtermScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: s->cursorVisible_ = val->boolean; break;
      case VTERM_PROP_CURSORBLINK: s->cursorBlink_ = val->boolean; break;
      case VTERM_PROP_ALTSCREEN: s->altScreen_ = val->boolean; break;
      case VTERM_PROP_CURSORSHAPE: s->cursorShape_ = val->number; break;
      case VTERM_PROP_MOUSE: s->mouseMode_ = val->number; break;
      default: break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }
  static void Output(const char* bytes, size_t len, void* user) {
    static_cast<VtermScreen*>(user)->replies_.append(bytes, len);
  }
};

namespace {
// The entries are positional. libvterm keeps the pointer, not a copy, so the table must outlive
// the screens.
const VTermScreenCallbacks kCallbacks = {
    nullptr,                        // damage
    nullptr,                        // moverect
    &VtermCallbacks::MoveCursor,    // movecursor
    &VtermCallbacks::TermProp,      // settermprop
    &VtermCallbacks::Bell,          // bell
    nullptr,                        // resize
    nullptr,                        // sb_pushline
    nullptr,                        // sb_popline
};
}  // namespace

// libvterm holds `this` as the user pointer, so the object must stay where it is. Callbacks are
// set before the reset, which reports the initial modes through them.
VtermScreen::VtermScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VtermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // Without this libvterm has no second buffer and ignores a switch to the alternate screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen too, which belongs to the VTerm.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

// A sequence may be split between calls; libvterm keeps its parser state.
void VtermScreen::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

TermCell VtermScreen::Cell(int row, int col) const {
  TermCell out;
  // Outside the grid the answer is a plain space in default colours, so Text() may run past the
  // edge.
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return out;
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  out.text.clear();
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) AppendUtf8Code(out.text, c.chars[i]);
  if (out.text.empty()) out.text.assign(1, ' ');  // assigning " " trips a false -Wrestrict in g++ 12
  // An empty cell counts as a space; a base character with combining marks has no single CP437
  // byte.
  out.cp437 = c.chars[0] == 0 ? ' ' : (c.chars[1] ? -1 : tarn::UnicodeToCp437(c.chars[0]));
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  out.reverse = c.attrs.reverse;
  // Reverse is only reported: fg and bg are not swapped for it.
  out.fg = PcColour(c.fg, c.attrs.bold, true);
  out.bg = PcColour(c.bg, false, false);
  return out;
}

// `len` counts cells, so the string can hold more bytes than that.
std::string VtermScreen::Text(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len; ++c) out += Cell(row, c).text;
  return out;
}

std::string VtermScreen::Dump() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    std::string line = Text(r, 1, cols_);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string VtermScreen::TakeReplies() {
  std::string r;
  // The swap leaves replies_ empty, so the next call returns only newer answers.
  r.swap(replies_);
  return r;
}

}  // namespace tarn::test
