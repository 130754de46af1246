#pragma once
// The screen behind each entry of the main menu, looked up by MenuItem
// (1, 3, 5, 7, 9). The table lives in screen_table.cpp: a screen joins the
// menu with one include and one line there.
namespace tarn {

struct Session;

// nullptr while the entry has no screen yet: the menu then just redraws.
void (*ScreenFor(int menuItem))(Session&);

}  // namespace tarn
