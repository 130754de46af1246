#pragma once
// The installer's change to an AUTOEXEC.BAT, on the [autoexec] section of a
// DOSBox configuration, which DOSBox runs as its AUTOEXEC.BAT.
#include <functional>
#include <optional>
#include <string>

namespace tarn {

// The directory list of a PATH line: a line whose first word is PATH (PATH
// then a blank, "=", ";" or the end), the rest after blanks, one "=" and
// blanks. nullopt for any other line (PATHCHK is another command) and for a
// bare PATH, which only shows the path.
std::optional<std::string> PathList(const std::string& line);

struct AutoexecEdit {
  bool setsTarnvik = false;  // a line holds "SET TARNVIK=" already: nothing to change
  std::string text;          // the whole file with the change
};

// `setLine` after the section's first line (its line two, as DOSBox runs
// it), every PATH line as `pathLine(line, list)` gives it, every other line
// of the file as it is, in the file's own line ends. A section without lines
// gets the SET line alone, at its heading.
AutoexecEdit EditAutoexecSection(const std::string& conf, const std::string& setLine,
                                 const std::function<std::string(const std::string& line, const std::string& list)>& pathLine);

}  // namespace tarn
