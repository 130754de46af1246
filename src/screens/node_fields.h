#pragma once
// The node settings screen as tables: where each field sits, where the focus
// goes from it, and what its text or toggle operation does. The screen code
// runs one loop over the text table and one over the toggle table.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "render/prompt.h"

#include "config/config_keys.h"
#include "config/setup_config.h"
#include "screens/field_kit.h"
#include "screens/node_settings.h"

namespace tarn {

struct Pc;


// Where the focus goes from fields 1-14 (index 0 unused).
struct NodeFocus {
  int up, down;  // FocusField after Up; after Down or Enter
};
extern const std::array<NodeFocus, 15> kNodeFocus;
// The pointer cells that select each field.
extern const std::array<HitRegion, 14> kNodeRegions;

struct NodeTextField {
  int field;
  const char* prompt;  // "$D" stands for bbsData, "$N" for currentNode
  int row, clearCol, clearWidth, valueCol;
  int maxLength;       // the field's rule (config_keys.h)
  CaseRule caseRule;
  std::string& (*value)(NodeScreen&);
  // After the edit: false sends the field round again (the Data File check).
  bool (*finish)(NodeScreen&, std::string& value);
};
extern const std::array<NodeTextField, 7> kNodeTextFields;

struct NodeToggleField {
  int field;
  const char* mousePrompt;
  const char* keyPrompt;
  void (*start)(NodeScreen&, int& pos);  // the starting display; the starting position
  void (*step)(NodeScreen&, int& pos);   // the next value: stored and shown
  bool parkOnEnter;                      // Enter with a mouse parks the pointer
};
extern const std::array<NodeToggleField, 6> kNodeToggleFields;

struct BbsType {
  const char* code;
  const char* toggleName;   // written while toggling, at row 8, column 26
  const char* displayName;  // 11 cells at row 8, column 25
  const char* dropFile;     // empty: "DORINFO" + node + ".DEF"
};
extern const std::array<BbsType, 9> kBbsTypes;
extern const std::array<const char*, 11> kBaudRates;  // six cells each
extern const std::array<const char*, 2> kPortLocks;   // the Locked Port toggle's values
extern const std::array<const char*, 5> kDropFiles;
// A node's path as the screen stores it: the drop file's name appended when
// the path does not name it already (in any case: paths are DOS paths).
std::string WithDropFile(std::string path, std::string_view dropFile);

// Shared helpers of the screen and its fields.
void SetValueColour(Pc& pc);
void Blank(Pc& pc, int row, int col, int width);
// Plain text (no colour codes), cut to `width` cells so an over-long value
// from a hand-edited file cannot run over the rest of the screen.
void WriteValue(Pc& pc, int row, int col, std::string_view text, int width = 80);
// The prompt with $D (the data file) and $N (the node) filled in as literal
// parts: a value from the file is shown, never read as colour codes.
std::vector<PromptPart> ExpandPrompt(const NodeScreen& screen, std::string_view prompt);
int CurrentNodeIndex(const NodeScreen& screen);  // 1-99
// The node a step of delta (+1 or -1) from currentNode lands on: past the
// node count a step up gives 1, below 1 a step down gives the count. The
// count is kept to the node table, so a count in the file of 0, of letters
// or of more than 99 never selects a missing node.
std::string SteppedNode(const NodeScreen& screen, int delta);
int CurrentComPortIndex(const NodeScreen& screen);  // 1-4, or 0 for a port outside the table
// The entries the node-specific fields work on: node currentNode and its port.
NodeEntry& CurrentNodeEntry(NodeScreen& screen);
const NodeEntry& CurrentNodeEntry(const NodeScreen& screen);
ComPortEntry& CurrentComPort(NodeScreen& screen);
const ComPortEntry& CurrentComPort(const NodeScreen& screen);

}  // namespace tarn
