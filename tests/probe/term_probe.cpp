// A small program on the real terminal host, for end-to-end tests and
// benchmarks of the host itself before and beside the program's screens: it
// shows every key and mouse state it reads, and does a few host things on
// request. Not part of the product.
//
// Keys: Ctrl+Q ends (status 0) leaving "BYE" behind; Ctrl+E ends like the
// quick exit (status 3); Ctrl+B rings the bell; Ctrl+O toggles the cursor
// between the insert and overwrite shapes; Ctrl+P parks the mouse pointer at
// row 25, column 40; Ctrl+R runs the program named by PROBE_RUN through
// FindProgram; Ctrl+X crashes (SIGSEGV); Ctrl+W draws a long wipe without a
// wait point; Ctrl+L writes a line to standard error. Arguments: "mouse" resets the mouse driver and shows the
// pointer; "blink" puts a blinking cell at row 10, column 1.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "term/terminal_host.h"

namespace {

void Line(tarn::Console& con, int row, const std::string& text, int fg = 7, int bg = 0) {
  con.Locate(row, 1);
  con.SetColour(fg, bg);
  std::string t = text;
  t.resize(80, ' ');
  for (int c = 0; c < 80; ++c) con.SetCell(row, c + 1, static_cast<uint8_t>(t[c]), tarn::MakeAttr(fg, bg));
}

// The mouse state on row 7, written only when it changed: a waiting
// screen writes nothing.
struct MouseLine {
  int presses[3] = {0, 0, 0};
  std::string shown;
  void Update(tarn::TerminalHost& host, tarn::Console& con) {
    int x, y;
    host.MousePixel(&x, &y);
    for (int b = 0; b < 3; ++b) presses[b] += host.MousePresses(b);
    char buf[96];
    std::snprintf(buf, sizeof buf, "POS %d %d CELL %d %d BTN %d PRESS %d %d %d", x, y, y / 8 + 1, x / 8 + 1,
                  host.MouseButtons(), presses[0], presses[1], presses[2]);
    if (buf != shown) Line(con, 7, shown = buf);
  }
};

// The key shown on row 3, the last ones on row 4.
struct KeyLines {
  std::string log;
  int count = 0;
  void Show(tarn::Console& con, const tarn::PcKey& k) {
    ++count;
    char buf[64];
    std::snprintf(buf, sizeof buf, "KEY %d %d COUNT %d", k.ascii, k.scan, count);
    Line(con, 3, buf);
    log += std::to_string(k.ascii) + "/" + std::to_string(k.scan) + " ";
    if (log.size() > 160) log.erase(0, log.size() - 160);
    Line(con, 4, log.size() > 80 ? log.substr(log.size() - 80) : log);
  }
};

// What a control key asks for (see the top of this file). Returns true when
// the probe ends.
bool Act(tarn::TerminalHost& host, tarn::Console& con, int ascii) {
  switch (ascii) {
    case 17:  // Ctrl+Q
      con.SetColour(7, 0);
      con.ClearText();
      con.Write("BYE\r");
      return true;
    case 5:  // Ctrl+E
      con.SetColour(14, 0);
      con.ClearText();
      con.SetColour(15, 1);
      con.Write("  ESC Key Pressed - Quick Exit To DOS!  \r");
      con.Write("\r");
      throw tarn::ProgramExit{3};
    case 2:  // Ctrl+B
      con.Put(7);
      break;
    case 15:  // Ctrl+O
      if (con.Shape().start <= 4)
        con.SetCursorShape(6, 7);
      else
        con.SetCursorShape(1, 7);
      break;
    case 16:  // Ctrl+P
      host.MouseMoveTo(40 * 8 - 5, 25 * 8 - 5);
      break;
    case 18: {  // Ctrl+R
      const char* name = std::getenv("PROBE_RUN");
      std::string path = host.FindProgram(name ? name : "");
      int status = path.empty() ? -2 : host.RunProgram(path, {});
      Line(con, 8, "RAN " + path + " " + std::to_string(status));
      break;
    }
    case 12:  // Ctrl+L: a library talking on standard error
      std::fprintf(stderr, "probe stderr line\n");
      break;
    case 24:  // Ctrl+X
      std::raise(SIGSEGV);
      break;
    case 23: {  // Ctrl+W: half a second of output with no wait point
      double end = host.Now() + 0.5;
      int n = 0;
      while (host.Now() < end) con.SetCell(20, 1 + (n++ / 1000) % 80, '#', 0x0E);
      Line(con, 21, "WIPED");
      break;
    }
    default: break;
  }
  return false;
}

int Run(int argc, char** argv) {
  tarn::TerminalHost host;
  tarn::Console& con = host.Screen();
  bool mouse = false, blink = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "mouse")) mouse = true;
    if (!std::strcmp(argv[i], "blink")) blink = true;
  }
  Line(con, 1, "TERM PROBE", 15, 1);
  int buttons = 0;
  if (mouse) {
    buttons = host.MouseReset();
    host.MouseShow();
  }
  Line(con, 6, "MOUSE " + std::to_string(buttons));
  if (blink) con.SetCell(10, 1, 'B', tarn::MakeAttr(16 + 14, 1));
  con.Locate(12, 10, 1);
  con.SetCursorShape(6, 7);
  MouseLine mouseLine;
  KeyLines keyLines;
  for (;;) {
    auto k = host.ReadKey();
    if (!k) {
      if (buttons) mouseLine.Update(host, con);
      continue;
    }
    keyLines.Show(con, *k);
    if (Act(host, con, k->ascii)) return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const tarn::ProgramExit& e) {
    return e.status;
  }
}
