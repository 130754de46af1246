/*
 * Finds the function that runs a main menu entry's screen by searching a small constant table.
 */
#include "screens/screen_table.h"

#include "screens/cdroms.h"
#include "screens/door_menu.h"
#include "screens/help.h"
#include "screens/node_settings.h"
#include "screens/protocols.h"

namespace tarn {
namespace {

struct MenuScreen {
  int menuItem;
  void (*screen)(Session&);
};

// RunNodeSettings and EditProtocols are overloaded; the member's pointer type selects the Session
// version.
constexpr MenuScreen kScreens[] = {
    {1, RunNodeSettings}, {3, DoorMenu}, {5, EditProtocols}, {7, EditCdroms}, {9, ShowHelp},
};

}  // namespace

void (*ScreenFor(int menuItem))(Session&) {
  for (const MenuScreen& s : kScreens)
    if (s.menuItem == menuItem) return s.screen;
  return nullptr;
}

}  // namespace tarn
