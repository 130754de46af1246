#!/usr/bin/env python3
"""Builds the main menu's screen art (art/mainmenu*.ans) from a cell grid.

The colour art is one run of 24 x 80 = 1,920 visible characters with colour
changes only: no line break, no cursor move. It relies on the console going
on at the next row after column 80 and ends on row 24, column 80, so nothing
scrolls and row 25 keeps the status line. The monochrome art starts with a
line break and is a window of 19 rows of 76 characters, rows 2 to 20.

The instruction bar without a mouse is a small overlay drawn over the art.
Run from the repository's root: scripts/make_menu_art.py
"""
import os

ESC = "\x1b"
SHADE, FULL, LOWER, UPPER, LEFT, RIGHT = 176, 219, 220, 223, 221, 222

LABELS = [
    "       Configure Your BBS Node Settings       ",
    "          Edit Tarnvik Door Settings          ",
    " Add or Edit External File Transfer Protocols ",
    "    Add or Edit CDROM Filebase Information    ",
    "      How to Use The Tarnvik Door System      ",
]
TITLE = "  Tarnvik Door Set Up System  "
BAR_MOUSE = " Use MOUSE or ARROW KEYS to Make a Selection  "      # 46 cells, 18-63
BAR_KEYS = "      Use ARROW KEYS to Make a Selection      "
MONO_BAR_MOUSE = "  Use MOUSE or ARROW KEYS to Make a Selection  "   # 47 cells, 17-63
MONO_BAR_KEYS = "       Use ARROW KEYS to Make a Selection      "

# PC colour -> (ANSI colour, bright)
PC_TO_ANSI = {0: 0, 1: 4, 2: 2, 3: 6, 4: 1, 5: 5, 6: 3, 7: 7}

for t in LABELS:
    assert len(t) == 46, t
assert len(TITLE) == 30 and len(BAR_MOUSE) == 46 and len(BAR_KEYS) == 46
assert len(MONO_BAR_MOUSE) == 47 and len(MONO_BAR_KEYS) == 47


def sgr(fg, bg):
    """The sequence that sets fg (0-15) on bg (0-7) from any state."""
    parts = ["0"]
    if fg & 8:
        parts.append("1")
    parts.append(str(30 + PC_TO_ANSI[fg & 7]))
    parts.append(str(40 + PC_TO_ANSI[bg]))
    return ESC + "[" + ";".join(parts) + "m"


def colour_grid():
    g = [[(SHADE, 6, 0) for _ in range(81)] for _ in range(25)]  # 1-based

    def put(r, c, ch, fg, bg):
        g[r][c] = (ord(ch) if isinstance(ch, str) else ch, fg, bg)

    def text(r, c, s, fg, bg):
        for i, ch in enumerate(s):
            put(r, c + i, ch, fg, bg)

    # Dark grey shade as the window's shadow, right of and below it.
    for r in range(4, 21):
        put(r, 78, SHADE, 8, 0)
        put(r, 79, SHADE, 8, 0)
    for c in range(7, 80):
        put(21, c, SHADE, 8, 0)
    # The window: a light grey frame with dark grey half-block edges.
    for c in range(4, 78):
        put(2, c, LOWER if 5 <= c <= 76 else " ", 8, 7)
        put(20, c, UPPER if 5 <= c <= 76 else " ", 8, 7)
    for r in range(3, 20):
        put(r, 4, " ", 8, 7)
        put(r, 5, RIGHT, 8, 7)
        put(r, 76, LEFT, 8, 7)
        put(r, 77, " ", 8, 7)
        for c in range(6, 76):
            put(r, c, " ", 7, 1)
    # Title box with its shadow.
    text(4, 26, TITLE, 1, 7)
    put(4, 56, " ", 0, 0)
    text(5, 27, " " * 30, 0, 0)
    # The five entries, each with a shadow.
    for i, label in enumerate(LABELS):
        r = 6 + 2 * i
        text(r, 17, " " + label + " ", 0, 7)
        put(r, 65, " ", 0, 0)
        text(r + 1, 18, " " * 48, 0, 0)
    # Done button.
    text(16, 38, "  Done  ", 15, 4)
    put(16, 46, " ", 0, 0)
    text(17, 40, " " * 7, 0, 0)
    # Instruction bar.
    bar(g, BAR_MOUSE)
    put(18, 64, " ", 0, 0)
    text(19, 19, " " * 46, 0, 0)
    return g


def bar(g, s):
    """The cyan bar on row 18, columns 18-63: black text, key words in white."""
    white = set()
    for word in ("MOUSE", "ARROW KEYS"):
        at = s.find(word)
        if at >= 0:
            white.update(range(at, at + len(word)))
    for i, ch in enumerate(s):
        g[18][18 + i] = (ord(ch), 15 if i in white else 0, 3)


def encode(cells):
    """Characters with a colour change wherever the colour changes."""
    out, cur = [], None
    for ch, fg, bg in cells:
        if (fg, bg) != cur:
            out.append(sgr(fg, bg))
            cur = (fg, bg)
        out.append(chr(ch))
    return "".join(out)


def colour_art():
    g = colour_grid()
    cells = [g[r][c] for r in range(1, 25) for c in range(1, 81)]
    assert len(cells) == 1920
    return encode(cells)


def colour_bar_overlay():
    g = [[(32, 7, 0)] * 81 for _ in range(25)]
    bar(g, BAR_KEYS)
    return ESC + "[18;18H" + encode(g[18][18:64])


NORMAL, REVERSE = ESC + "[0m", ESC + "[0;30;47m"


def mono_art():
    rows = []
    for r in range(2, 21):
        line = [(" ", NORMAL)] * 4  # columns 1-4
        for c in range(5, 77):
            if r == 2:
                line.append((chr(LOWER), NORMAL))
            elif r == 20:
                line.append((chr(UPPER), NORMAL))
            elif c == 5:
                line.append((chr(RIGHT), NORMAL))
            elif c == 76:
                line.append((chr(LEFT), NORMAL))
            else:
                line.append((chr(SHADE), NORMAL))

        def text(col, s):
            for i, ch in enumerate(s):
                line[col - 1 + i] = (ch, REVERSE)

        if r == 4:
            text(26, TITLE)
        if r in (6, 8, 10, 12, 14):
            text(17, " " + LABELS[(r - 6) // 2] + " ")
        if r == 16:
            text(38, "  QUIT  ")
        if r == 18:
            text(17, MONO_BAR_MOUSE)
        assert len(line) == 76
        s, cur = [], None
        for ch, look in line:
            if look != cur:
                s.append(look)
                cur = look
            s.append(ch)
        rows.append("".join(s))
    return "\r\n" + "\r\n".join(rows)


def mono_bar_overlay():
    return ESC + "[18;17H" + REVERSE + MONO_BAR_KEYS


def write(name, text):
    path = os.path.join("art", name + ".ans")
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))


if __name__ == "__main__":
    write("mainmenu", colour_art())
    write("mainmenu_nomouse", colour_bar_overlay())
    write("mainmenu_mono", mono_art())
    write("mainmenu_mono_nomouse", mono_bar_overlay())
