#pragma once
// The main menu: run start, the menu and its loop, dispatch to the settings
// screens and the exit sequence.
#include <array>
#include <functional>
#include <string_view>

namespace tarn {

struct Session;

inline constexpr std::array<std::string_view, 5> MenuLabels = {
    "       Configure Your BBS Node Settings       ",
    "          Edit Tarnvik Door Settings          ",
    " Add or Edit External File Transfer Protocols ",
    "    Add or Edit CDROM Filebase Information    ",
    "      How to Use The Tarnvik Door System      ",
};

// MenuItem of the Done button; the entries are 1, 3, 5, 7, 9 (row = item + 5).
constexpr int kMenuDone = 11;

// Never returns: the exit sequence ends the program. Entries open the screens
// of the screen table.
[[noreturn]] void RunMainMenu(Session& session);
// The same with the dispatch given: runScreen(session, menuItem) runs an entry's
// screen until it returns.
[[noreturn]] void RunMainMenu(Session& session, const std::function<void(Session&, int)>& runScreen);

void DrawMainMenu(Session& session);
void HighlightMenuItem(Session& session, int menuItem);
void PressMenuItem(Session& session, int row, int col, std::string_view label);

}  // namespace tarn
