#pragma once
// The reader's and the writer's work on TARNVIK.INI held in memory as lines:
// which lines belong to door sections, the read into SetupConfig and the text
// of a save. No file access here; config_file.cpp does the files.
#include <array>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_keys.h"
#include "config/setup_config.h"

namespace tarn {

using ConfigLines = std::vector<std::string>;

// Splits file bytes into lines: CR LF, LF or CR ends a line, a missing last
// end is fine, any other byte is kept.
ConfigLines SplitConfigLines(std::string_view bytes);
// The same lines as views into `bytes`.
std::vector<std::string_view> SplitLineViews(std::string_view bytes);
// The same lines one at a time, for a caller that keeps none of the views.
template <typename Take>
void ForEachLineView(std::string_view bytes, Take take) {
  // The next CR and the next LF, each looked for again only once passed.
  size_t cr = bytes.find('\r'), lf = bytes.find('\n');
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = std::min(cr, lf);
    if (end == std::string_view::npos) {
      take(bytes.substr(start));
      break;
    }
    take(bytes.substr(start, end - start));
    start = end + (end == cr && end + 1 == lf ? 2 : 1);
    if (cr < start) cr = bytes.find('\r', start);
    if (lf < start) lf = bytes.find('\n', start);
  }
}
// Whether a line, in capitals, holds one of the program's own section
// headers ([BBS], [BBS SETUP], [External Protocols], [CDROMS]).
bool HoldsOwnHeader(std::string_view upper);

// How the lines of a file's bytes end: CR LF, LF alone or CR alone, and
// the (1-based) line of the first that does not end in CR LF, 0 for none.
struct LineEndCount {
  long crlf = 0, lf = 0, cr = 0;
  int firstOther = 0;
};
LineEndCount CountLineEnds(std::string_view bytes);
// The text of a file's bytes as a DOS file reads it: one Ctrl-Z as the very
// last byte is the old end-of-text mark, not part of the text.
std::string_view WithoutEndOfText(std::string_view bytes);

// The 41 lines of the default file; `drive` names the batch files' drive.
ConfigLines DefaultConfigLines(char drive);

// "[" + name without surrounding spaces + "]", upper case.
std::string DoorHeader(std::string_view doorName);

// For every line: does it lie in a door section? A section runs from its
// header to the next line beginning with "[". After the single-space line
// that precedes the doors, every header but the program's own ([BBS],
// [BBS SETUP], [EXTERNAL PROTOCOLS], [CDROMS]) is a door's, and a header
// naming a listed door is that door's even when it looks like one of them.
// Before that line only a listed door's header is; any other header there
// hides nothing from the reader.
std::vector<bool> DoorSectionLines(const ConfigLines& lines, const SetupConfig& cfg);

// The line each value was read from, 1-based; 0 where the reader took none.
// A key on several lines: the line read last, whose value stands. Protocol
// and CD-ROM fields are read by position: the line read for the field,
// whether or not it held the key; several sections of one kind: the last.
struct ValueLines {
  std::array<int, kBbsKeys.size()> bbs{};                // in the order of kBbsKeys
  int node[kMaxNodes + 1][kNodeKeys.size()] = {};        // in the order of kNodeKeys
  int comPort[kMaxComPorts + 1][kComPortKeys.size()] = {};
  int protocol[kMaxProtocols + 1][kProtocolKeys.size()] = {};
  int cdromCount = 0;                                    // the line after [CDROMS]
  int cdrom[kMaxCdroms + 1][kCdromKeys.size()] = {};
  std::vector<bool> doorLines;  // by line index: DoorSectionLines of the lines read
};

// Fills cfg from the lines exactly as reading the file would (nodeCount is
// set to "1" first). Door lines never change BBS, node or COM port values.
// With `from`, notes there the line each value came from.
void ReadConfigLines(SetupConfig& cfg, const ConfigLines& lines, ValueLines* from = nullptr);

// A CD-ROM record a save keeps: title, filebase path, both levels and type.
bool CompleteCdrom(const CdromEntry& e);

// The whole new file, CR LF after every line, with `old` as the template.
// Runs PrepareCdromSection for each CD-ROM header. The door sections of
// `old` whose doors TARNVIK.DAT does not list follow the listed doors'
// sections, as they were (empty lines dropped), in their old order; or
// cfg.unlistedDoorTexts in their place, when an import gave them.
std::string BuildConfigText(SetupConfig& cfg, const ConfigLines& old);
// The same for a caller that has DoorSectionLines(old, cfg) already.
std::string BuildConfigText(SetupConfig& cfg, const ConfigLines& old, const std::vector<bool>& door);

// The sections of `lines` whose doors TARNVIK.DAT does not list, each as a
// doorTexts entry holds a section (header first, empty lines dropped, CR LF
// after each line), in their order in the file.
std::vector<std::string> UnlistedDoorTexts(const SetupConfig& cfg, const ConfigLines& lines);

// Marks drive-less CD-ROMs "OFFLINE" and counts the complete records.
void PrepareCdromSection(SetupConfig& cfg);

// The lines of the section ReadConfig takes for door `doorName` (header
// first, empty lines dropped), or false when the file has none for it.
bool FindDoorSection(const ConfigLines& lines, const SetupConfig& cfg, std::string_view doorName,
                     ConfigLines& section);

}  // namespace tarn
