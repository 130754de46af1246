/*
 * Holds the layout, focus order and edit behaviour of the node settings screen as tables of data
 * and function pointers. A field number links the tables: 12 is the IRQ field in kNodeFocus,
 * kNodeRegions and kNodeToggleFields alike. For a toggle, start shows the stored value and sets
 * pos, and step makes the next value current and redraws. Node and port fields reach their entry
 * through currentNode, so a change of node redirects them, and an index taken from stored text is
 * bounded before it is used.
 */
#include "screens/node_fields.h"

#include <algorithm>
#include <cctype>

#include "console/colours.h"
#include "console/text.h"
#include "dos/dos_names.h"
#include "edit/field_editor.h"
#include "pc/input.h"
#include "render/prompt.h"
#include "screens/node_settings.h"
#include "session/session.h"

namespace tarn {

// clang-format off
const std::array<NodeFocus, 15> kNodeFocus = {{
    {0, 0},
    {13, 2},    // 1 Total Nodes
    {1, 3},     // 2 BBS Name
    {2, 4},     // 3 BBS Type
    {3, 5},     // 4 Sysop
    {4, 6},     // 5 BBS Version
    {5, 7},     // 6 Data File
    {6, 8},     // 7 Path to Data
    {7, 9},     // 8 Comport
    {8, 10},    // 9 Baud
    {9, 11},    // 10 Locked Port
    {10, 12},   // 11 Base Address
    {11, 13},   // 12 IRQ
    {12, 14},   // 13 Node
    {12, 1},    // 14 Done: Up passes over Node
}};

const std::array<HitRegion, 14> kNodeRegions = {{
    {1, 4, 25, 29},   // 1 Total Nodes
    {2, 6, 25, 71},   // 2 BBS Name
    {3, 8, 25, 35},   // 3 BBS Type
    {4, 8, 47, 71},   // 4 Sysop
    {5, 10, 25, 33},  // 5 BBS Version
    {6, 10, 50, 71},  // 6 Data File
    {7, 12, 25, 71},  // 7 Path to Data
    {8, 14, 20, 22},  // 8 Comport
    {9, 14, 33, 41},  // 9 Baud
    {10, 14, 63, 71}, // 10 Locked Port
    {11, 16, 25, 30}, // 11 Base Address
    {12, 16, 40, 42}, // 12 IRQ
    {13, 16, 46, 54}, // 13 Node
    {14, 16, 63, 70}, // 14 Done
}};

// The toggle steps through the types in this order, and code is what the configuration stores.
// RBBS alone has no fixed file name: StepBbsType builds it from the node.
const std::array<BbsType, 9> kBbsTypes = {{
    {"GAP",  "   GAP   ", "    GAP    ", "DOOR.SYS"},
    {"PCB",  " PCBoard ", "  PCBoard  ", "DOOR.SYS"},
    {"WC3",  " Wildcat ", "  Wildcat  ", "DOOR.SYS"},
    {"WWIV", "  WWIV  ",  "   WWIV    ", "CHAIN.TXT"},
    {"RBBS", "  RBBS  ",  "   RBBS    ", ""},
    {"SF",   "Spitfire",  " Spitfire  ", "SFDOORS.DAT"},
    {"GNS",  " Genesis ", "  Genesis  ", "CALLINFO.BBS"},
    {"TRI",  " TriBBS  ", "  TriBBS   ", "DOOR.SYS"},
    {"GEN",  " Generic ", "  Generic  ", "DOOR.SYS"},
}};

const std::array<const char*, 11> kBaudRates = {
    " 300  ", "1200  ", "2400  ", "4800  ", "9600  ", "19200 ",
    "38400 ", "57600 ", "115200", "AUTO  ", "LOCAL "};

const std::array<const char*, 2> kPortLocks = {"NO LOCK", "LOCKED"};

// These are matched as parts of the typed text, so DORINFO without digit or extension accepts
// DORINFO1.DEF as well as DORINFO12.DEF.
const std::array<const char*, 5> kDropFiles = {
    "DOOR.SYS", "CHAIN.TXT", "DORINFO", "SFDOORS.DAT", "CALLINFO.BBS"};
// clang-format on

namespace {

struct StandardPort {
  const char* irq;
  const char* base;
};
constexpr StandardPort kStandardPorts[5] = {{"", ""}, {"4", "03F8"}, {"3", "02F8"}, {"4", "03E8"}, {"3", "02E8"}};

constexpr const char* kNodeMousePrompt = "`Use ^[}SPACEBAR^]` or ^[}CLICK MOUSE^]` to View {NEXT NODE";
constexpr const char* kNodeKeyPrompt = "`Use ^[}SPACEBAR^]` to View {NEXT NODE";

// --- what the text fields do after the edit -------------------------------

bool LimitNodeCount(NodeScreen&, std::string& value) {
  // The table holds 99 nodes; a larger count would show, step to and write
  // nodes that do not exist. Anything else is kept as typed.
  if (TextToNumber(value) > kMaxNodes) value = std::to_string(kMaxNodes);
  return true;
}

bool CheckDataFile(NodeScreen& screen, std::string& value) {
  // The names in kDropFiles are upper case and find() is case-sensitive, so door.sys passes only
  // after this.
  value = UpperAscii(value);
  for (const char* f : kDropFiles)
    if (value.find(f) != std::string::npos) return true;
  SetEditColour(screen.pc);
  Blank(screen.pc, 10, 51, 21);
  screen.pc.con.Locate(10, 52, 1);
  value.clear();
  screen.pc.host.Bell();
  screen.pc.con.Write("NOT SUPPORTED");
  ShowPrompt(screen.pc, "}DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, SFDOORS.DAT, CALLINFO.BBS");
  SetEditColour(screen.pc);
  Pause(screen.pc, 4);
  return false;
}

bool AppendDropFile(NodeScreen& screen, std::string& value) {
  // The stored path names the drop file itself.
  value = WithDropFile(std::move(value), screen.cfg.bbsData);
  return true;
}

// --- the toggles ------------------------------------------------------------

void StartBbsType(NodeScreen& screen, int& pos) {
  SetEditColour(screen.pc);
  Blank(screen.pc, 8, 25, 11);
  for (const BbsType& t : kBbsTypes)
    if (screen.cfg.bbsType == t.code) WriteValue(screen.pc, 8, 25, t.displayName);
  SetValueColour(screen.pc);
  WriteValue(screen.pc, 10, 52, screen.cfg.bbsData + "    ", 20);
  pos = 1;
}

void StepBbsType(NodeScreen& screen, int& pos) {
  pos = pos % static_cast<int>(kBbsTypes.size()) + 1;
  const BbsType& t = kBbsTypes[pos - 1];
  SetEditColour(screen.pc);
  WriteValue(screen.pc, 8, 26, t.toggleName);
  screen.cfg.bbsType = t.code;
  // The name carries the node current at this press: node 2 with RBBS gives DORINFO2.DEF. It is
  // stored once for the whole configuration, not in the node's entry.
  screen.cfg.bbsData = *t.dropFile ? std::string(t.dropFile) : "DORINFO" + screen.currentNode + ".DEF";
  SetValueColour(screen.pc);
  // The four spaces wipe the tail of a longer earlier name: DOOR.SYS after CALLINFO.BBS is 8 + 4 =
  // 12 cells, just enough.
  WriteValue(screen.pc, 10, 52, screen.cfg.bbsData + "    ", 20);
}

void ShowPortNumber(NodeScreen& screen, int port) { WriteValue(screen.pc, 14, 20, " " + std::to_string(port), 3); }

void StartComPort(NodeScreen& screen, int& pos) {
  pos = static_cast<int>(TextToNumber(CurrentNodeEntry(screen).comPort));
  SetEditColour(screen.pc);
  Blank(screen.pc, 14, 20, 3);
  ShowPortNumber(screen, pos);
}

void StepComPort(NodeScreen& screen, int& pos) {
  // A stored port below 1 or past the last restarts at 1, so the index into comPorts and
  // kStandardPorts stays in range: 4 steps to 1, and so does a stored 9.
  pos = (pos < 1 || pos >= kMaxComPorts) ? 1 : pos + 1;
  CurrentNodeEntry(screen).comPort = std::to_string(pos);
  SetEditColour(screen.pc);
  ShowPortNumber(screen, pos);
  // Choosing a port also resets its IRQ and base to the standard pair, replacing values typed for
  // it. The port table is shared by the nodes, so other nodes on that port get the change too.
  // Port 2 receives 3 and 02F8.
  ComPortEntry& port = screen.cfg.comPorts[pos];
  port.irq = kStandardPorts[pos].irq;
  port.base = kStandardPorts[pos].base;
  SetValueColour(screen.pc);
  Blank(screen.pc, 16, 40, 4);
  WriteValue(screen.pc, 16, 41, port.irq, 3);
  Blank(screen.pc, 16, 25, 6);
  WriteValue(screen.pc, 16, 26, port.base, 5);
}

// The entry of the stored rate; a stored LOCAL is found at LOCAL, and any
// text not starting with a number (AUTO, empty) at AUTO. 0: not in the list.
int BaudPosition(const std::string& baud) {
  // LOCAL must be tested first: as text without a number it would compare equal to AUTO, which
  // stands earlier in the list. Returning size() relies on LOCAL being the last entry.
  if (TrimSpaces(baud) == "LOCAL") return static_cast<int>(kBaudRates.size());
  long n = TextToNumber(baud);
  for (size_t i = 0; i < kBaudRates.size(); ++i)
    if (TextToNumber(kBaudRates[i]) == n) return static_cast<int>(i) + 1;
  return 0;
}

void StartBaudRate(NodeScreen& screen, int& pos) {
  const std::string& baud = CurrentNodeEntry(screen).baud;
  pos = BaudPosition(baud);
  SetEditColour(screen.pc);
  Blank(screen.pc, 14, 33, 9);
  // A rate outside the list is shown as stored; the first press gives 300.
  WriteValue(screen.pc, 14, 35, pos ? std::string(kBaudRates[pos - 1]) : baud, 7);
}

void StepBaudRate(NodeScreen& screen, int& pos) {
  pos = pos % static_cast<int>(kBaudRates.size()) + 1;
  SetEditColour(screen.pc);
  Blank(screen.pc, 14, 33, 9);
  WriteValue(screen.pc, 14, 35, kBaudRates[pos - 1]);
  CurrentNodeEntry(screen).baud = TrimSpaces(kBaudRates[pos - 1]);
}

void StartPortLock(NodeScreen& screen, int& pos) {
  SetEditColour(screen.pc);
  Blank(screen.pc, 14, 63, 9);
  WriteValue(screen.pc, 14, 64, CurrentNodeEntry(screen).lock, 8);
  pos = 0;
}

void StepPortLock(NodeScreen& screen, int& pos) {
  pos = pos % 2 + 1;
  std::string& lock = CurrentNodeEntry(screen).lock;
  lock = kPortLocks[static_cast<size_t>(pos - 1)];
  SetEditColour(screen.pc);
  // LOCKED is one character shorter than NO LOCK, so without the blanking a K would stay behind.
  Blank(screen.pc, 14, 63, 9);
  WriteValue(screen.pc, 14, 64, lock);
}

void StartIrq(NodeScreen& screen, int& pos) {
  SetEditColour(screen.pc);
  Blank(screen.pc, 16, 40, 4);
  WriteValue(screen.pc, 16, 41, CurrentComPort(screen).irq, 3);
  pos = 0;
}

void StepIrq(NodeScreen& screen, int& pos) {
  // Runs through 1 to 15 and back to 1; the start position 0 makes the first press give 1.
  pos = pos % 15 + 1;
  CurrentComPort(screen).irq = std::to_string(pos);
  SetEditColour(screen.pc);
  WriteValue(screen.pc, 16, 40, " " + std::to_string(pos) + " ");
}

void StartNode(NodeScreen& screen, int& pos) {
  ShowNodeIndicator(screen, true);
  pos = 0;
}

void StepNode(NodeScreen& screen, int&) {
  // The new node is set before the redraw calls, which get only the screen and so have to find it
  // there.
  screen.currentNode = SteppedNode(screen, +1);
  if (screen.pc.MousePresent) HideMouse(screen.pc);
  ShowNodeIndicator(screen, true);
  ShowNodeValues(screen);
  ShowPrompt(screen.pc, screen.pc.MousePresent ? kNodeMousePrompt : kNodeKeyPrompt);
  if (screen.pc.MousePresent) ShowMouse(screen.pc);
}

}  // namespace

std::string WithDropFile(std::string path, std::string_view dropFile) {
  // An empty path stays empty, which also keeps back() below off an empty string. With DOOR.SYS,
  // the path C:\GAP becomes C:\GAP\DOOR.SYS, and running that through again changes nothing.
  if (path.empty() || UpperAscii(path).find(UpperAscii(dropFile)) != std::string::npos) return path;
  if (path.back() != '\\') path += '\\';
  path += dropFile;
  return path;
}

// clang-format off
const std::array<NodeTextField, 7> kNodeTextFields = {{
    // EditTotalNodes
    {1, "`Enter The Total Number of }BBS NODES{ (Page Up/Down to View)",
     4, 25, 5, 26, RuleOf(&SetupConfig::nodeCount).width, RuleOf(&SetupConfig::nodeCount).letters,
     [](NodeScreen& s) -> std::string& { return s.cfg.nodeCount; }, LimitNodeCount},
    // EditBbsName
    {2, "`Enter Your BBS Name",
     6, 25, 47, 26, RuleOf(&SetupConfig::bbsName).width, RuleOf(&SetupConfig::bbsName).letters,
     [](NodeScreen& s) -> std::string& { return s.cfg.bbsName; }, nullptr},
    // EditSysop
    {4, "`Enter The Sysop's Name",
     8, 47, 25, 48, RuleOf(&SetupConfig::sysop).width, RuleOf(&SetupConfig::sysop).letters,
     [](NodeScreen& s) -> std::string& { return s.cfg.sysop; }, nullptr},
    // EditBbsVersion
    {5, "`Enter The Your BBS Version Number",
     10, 25, 9, 26, RuleOf(&SetupConfig::bbsVersion).width, RuleOf(&SetupConfig::bbsVersion).letters,
     [](NodeScreen& s) -> std::string& { return s.cfg.bbsVersion; }, nullptr},
    // EditDataFile
    {6, "`Enter The }DATA` File For Your BBS",
     10, 51, 21, 52, RuleOf(&SetupConfig::bbsData).width, RuleOf(&SetupConfig::bbsData).letters,
     [](NodeScreen& s) -> std::string& { return s.cfg.bbsData; }, CheckDataFile},
    // EditNodePath
    {7, "`Enter the }Drive `and }Path `to {$D `for }NODE $N",
     12, 25, 47, 26, RuleOf(&NodeEntry::path).width, RuleOf(&NodeEntry::path).letters,
     [](NodeScreen& s) -> std::string& { return CurrentNodeEntry(s).path; }, AppendDropFile},
    // EditBaseAddress
    {11, "`Enter the }COM PORT BASE ADDRESS {(@Hex Value{) `for }NODE $N",
     16, 25, 6, 26, RuleOf(&ComPortEntry::base).width, RuleOf(&ComPortEntry::base).letters,
     [](NodeScreen& s) -> std::string& { return CurrentComPort(s).base; }, nullptr},
}};

// pos belongs to the caller, so a toggle keeps no position of its own between visits; start has to
// run before the first step.
const std::array<NodeToggleField, 6> kNodeToggleFields = {{
    // ToggleBbsType
    {3, "`Use ^[}SPACEBAR^]` or ^[}CLICK MOUSE^]` to Toggle {BBS TYPE",
        "`Use ^[}SPACEBAR^]` to Toggle {BBS TYPE",
     StartBbsType, StepBbsType, true},
    // ToggleComPort
    {8, "`Use ^[}SPACEBAR^]` or ^[}CLICK MOUSE^]` to Toggle {COM PORT `for }NODE $N",
        "`Use ^[}SPACEBAR^]` to Toggle COM Port `for }NODE $N",
     StartComPort, StepComPort, true},
    // ToggleBaudRate
    {9, "`Use ^[}SPACEBAR^]` or ^[}CLICK MOUSE^]` to Toggle {BAUD RATE `for }NODE $N",
        "`Use ^[}SPACEBAR^]` to Toggle BAUD RATE `for }NODE $N",
     StartBaudRate, StepBaudRate, true},
    // TogglePortLock
    {10, "`Use ^[}SPACEBAR^]` or ^[}CLICK MOUSE^]` to Toggle {PORT LOCK` for }NODE $N",
         "`Use ^[}SPACEBAR^]` to Toggle PORT LOCK `for }NODE $N",
     StartPortLock, StepPortLock, true},
    // ToggleIrq
    {12, "`Use ^[}SPACEBAR^]` or ^[}CLICK MOUSE^]` to Toggle {IRQ `for }NODE $N",
         "`Use ^[}SPACEBAR^]` to Toggle {IRQ `for }NODE$N",
     StartIrq, StepIrq, true},
    // StepCurrentNode
    {13, kNodeMousePrompt, kNodeKeyPrompt, StartNode, StepNode, false},
}};
// clang-format on

void SetValueColour(Pc& pc) { pc.con.SetColour(kBlack, pc.ColorMode ? kLightCyan : kWhite); }

// Writes in the colour already set, so the caller chooses it first. The width must not be
// negative, as it would convert to a huge string size.
void Blank(Pc& pc, int row, int col, int width) {
  pc.con.Locate(row, col);
  pc.con.Write(std::string(width, ' '));
}

void WriteValue(Pc& pc, int row, int col, std::string_view text, int width) {
  // The last argument is the last column allowed: column 52 with width 20 stops at 71.
  int n = pc.con.PutGlyphs(row, col, text, col + width - 1);
  pc.con.Locate(row, std::min(col + n, kCols));
}

NodeScreen::NodeScreen(Session& s) : session(s), pc(s.pc), cfg(s.config.cfg) {}

// Cuts the prompt into alternating plain and literal parts, starting with a plain one. "NODE $N"
// at node 3 gives "NODE ", a literal "3" and an empty plain part that takes whatever text follows.
// A $ before another character or at the end is kept as text.
std::vector<PromptPart> ExpandPrompt(const NodeScreen& screen, std::string_view prompt) {
  std::vector<PromptPart> parts(1);
  for (size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] == '$' && i + 1 < prompt.size() && (prompt[i + 1] == 'D' || prompt[i + 1] == 'N')) {
      parts.push_back({prompt[i + 1] == 'D' ? screen.cfg.bbsData : screen.currentNode, true});
      parts.push_back({});
      ++i;
    } else {
      parts.back().text += prompt[i];
    }
  }
  return parts;
}

// With a count of 5, up from 5 gives 6 and wraps to 1, and down from 1 gives 0 and wraps to 5.
// With the count lowered to 3 while on node 8, down gives 7 and up gives 1.
std::string SteppedNode(const NodeScreen& screen, int delta) {
  long count = std::clamp<long>(TextToNumber(screen.cfg.nodeCount), 1, kMaxNodes);
  long n = TextToNumber(screen.currentNode) + delta;
  // Only a step up wraps at the count: a step down from a node above a
  // lowered count goes to the node below it, not round to 1.
  if (delta > 0 && n > count) n = 1;
  if (n < 1) n = count;
  return std::to_string(n);
}

// A currentNode that is not a number from 1 to kMaxNodes falls back to node 1, so callers can
// index nodes without a check.
int CurrentNodeIndex(const NodeScreen& screen) {
  long n = TextToNumber(screen.currentNode);
  return (n >= 1 && n <= kMaxNodes) ? static_cast<int>(n) : 1;
}

NodeEntry& CurrentNodeEntry(NodeScreen& screen) { return screen.cfg.nodes[CurrentNodeIndex(screen)]; }
const NodeEntry& CurrentNodeEntry(const NodeScreen& screen) { return screen.cfg.nodes[CurrentNodeIndex(screen)]; }
// Returns a reference into cfg, so a write through it changes the stored entry directly. A port
// outside the table reads and writes slot 0, which must therefore exist.
ComPortEntry& CurrentComPort(NodeScreen& screen) { return screen.cfg.comPorts[CurrentComPortIndex(screen)]; }
const ComPortEntry& CurrentComPort(const NodeScreen& screen) { return screen.cfg.comPorts[CurrentComPortIndex(screen)]; }

int CurrentComPortIndex(const NodeScreen& screen) {
  long c = TextToNumber(screen.cfg.nodes[CurrentNodeIndex(screen)].comPort);
  return (c >= 1 && c <= kMaxComPorts) ? static_cast<int>(c) : 0;
}

}  // namespace tarn
