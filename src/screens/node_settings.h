#pragma once
// The BBS node settings screen: the BBS values of the configuration and, one
// node at a time, that node's drop-file path, COM port, baud rate and port
// lock with the IRQ and base address of its COM port.
#include <string>

#include "config/config_file.h"

namespace tarn {

struct Pc;
struct Session;
struct SetupConfig;

// The node settings screen while it is open: the focused field, the key that
// ended the last one and the node shown. Every visit starts at node 1, field 1.
struct NodeScreen {
  explicit NodeScreen(Session& s);
  NodeScreen(const NodeScreen&) = delete;
  NodeScreen& operator=(const NodeScreen&) = delete;

  Session& session;
  Pc& pc;
  SetupConfig& cfg;
  int FocusField = 1;
  int LastKey = 0;
  std::string currentNode = "1";
  ConfigSave save;  // what Done's save came to
};

constexpr int kNodeStepField = 13;  // the Node button: steps currentNode
constexpr int kNodeDoneField = 14;

// Opens the screen at node 1 and field 1; returns after Done has saved.
// Escape anywhere ends the program without saving.
void RunNodeSettings(Session& session);
// The same on a screen the caller keeps.
void RunNodeSettings(NodeScreen& screen);

// The static screen: colour art, or the monochrome panel with COLOR OFF.
void DrawNodeScreen(NodeScreen& screen);
// Every value into its box for the current node; clears the prompt line.
void ShowNodeValues(NodeScreen& screen);
// currentNode in the Node button, blinking while the Node field has the focus.
void ShowNodeIndicator(NodeScreen& screen, bool blinking);
// The hover test: the pointer resting over another field's area moves the
// focus there. Returns whether it moved FocusField.
bool NodeScreenHitTest(NodeScreen& screen);

// One field's operation (1-13): runs until it sets FocusField or a hover
// moves it (the text fields also return after Page Up and Page Down).
void RunNodeField(NodeScreen& screen, int field);
// The Done step: true once the file has been written and the screen closes,
// false when the focus moved away instead.
bool NodeDoneStep(NodeScreen& screen);

}  // namespace tarn
