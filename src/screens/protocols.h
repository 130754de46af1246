#pragma once
// The external protocol editor: nine protocols (menu letter, name, batch
// file) and the one directory shared by their batch files.

#include "config/config_file.h"

namespace tarn {

struct Pc;
struct Session;
struct SetupConfig;

// The protocol editor while it is open: the focused position and the key
// that ended the last field.
struct ProtocolScreen {
  explicit ProtocolScreen(Session& s);
  ProtocolScreen(const ProtocolScreen&) = delete;
  ProtocolScreen& operator=(const ProtocolScreen&) = delete;

  Session& session;
  Pc& pc;
  SetupConfig& cfg;
  int FocusField = 0;
  int LastKey = 0;
  ConfigSave save;  // what Done's save came to
};

// Runs the screen until Done, which saves the configuration; then returns.
void EditProtocols(Session& session);
// The same on a screen the caller keeps.
void EditProtocols(ProtocolScreen& screen);
// Moves focus to the field under the resting pointer; true if it moved.
bool ProtocolHoverTest(Pc& pc, int& focus);
// The navigation step: the focus that key (a scan code) leads to from focus.
int ProtocolNavigate(int focus, int key);

}  // namespace tarn
