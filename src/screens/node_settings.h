#pragma once
// The BBS node settings screen: the BBS values of the configuration and, one
// node at a time, that node's drop-file path, COM port, baud rate and port
// lock with the IRQ and base address of its COM port.
#include <string>

namespace tarn {

struct Run;

constexpr int kNodeStepField = 13;  // the Node button: steps currentNode
constexpr int kNodeDoneField = 14;

// Opens the screen at node 1 and field 1; returns after Done has saved.
// Escape anywhere ends the program without saving.
void RunNodeSettings(Run& run);

// The static screen: colour art, or the monochrome panel with COLOR OFF.
void DrawNodeScreen(Run& run);
// Every value into its box for the current node; clears the prompt line.
void ShowNodeValues(Run& run);
// currentNode in the Node button, blinking while the Node field has the focus.
void ShowNodeIndicator(Run& run, bool blinking);
// The hover test: the pointer resting over another field's area moves the
// focus there. Returns whether it moved FocusField.
bool NodeScreenHitTest(Run& run);

// One field's operation (1-13): runs until it sets FocusField or a hover
// moves it (the text fields also return after Page Up and Page Down).
void RunNodeField(Run& run, int field);
// The Done step: true once the file has been written and the screen closes,
// false when the focus moved away instead.
bool NodeDoneStep(Run& run);


}  // namespace tarn
