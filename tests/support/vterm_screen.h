#pragma once
// A terminal emulator for tests (libvterm): feed it what the program wrote,
// read back cells, PC colours, cursor and modes.
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace tarn::test {

struct TermCell {
  std::string text = " ";  // the glyph as UTF-8
  int cp437 = ' ';         // the CP437 byte with that glyph, -1 when none
  int fg = -1, bg = -1;    // PC colour numbers; -1 default colour or no VGA colour
  bool bold = false, blink = false, reverse = false;
  // PC attribute byte; the terminal's default colours count as 7 on 0.
  int Attr() const { return (fg < 0 ? 7 : fg) | ((bg < 0 ? 0 : bg & 7) << 4); }
};

class VtermScreen {
 public:
  VtermScreen(int rows, int cols);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  // 1-based terminal coordinates.
  TermCell Cell(int row, int col) const;
  std::string Text(int row, int col, int len) const;  // UTF-8, empty cells as spaces
  std::string Dump() const;                           // every row, for failure messages

  int CursorRow() const { return curRow_; }
  int CursorCol() const { return curCol_; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // 1 block, 2 underline, 3 bar
  bool CursorBlink() const { return cursorBlink_; }
  bool AltScreen() const { return altScreen_; }
  int MouseMode() const { return mouseMode_; }      // 0 none, 1 click, 2 drag, 3 move
  int Bells() const { return bells_; }

  // What the emulated terminal answered (device attributes...), taken once.
  std::string TakeReplies();

 private:
  friend struct VtermCallbacks;

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_, cols_;
  int curRow_ = 1, curCol_ = 1;
  bool cursorVisible_ = true, cursorBlink_ = true, altScreen_ = false;
  int cursorShape_ = 1, mouseMode_ = 0, bells_ = 0;
  std::string replies_;
};

}  // namespace tarn::test
