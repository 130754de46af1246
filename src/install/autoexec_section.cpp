/*
 * Rewrites the text of a DOSBox configuration so that its [autoexec] section sets TARNVIK and its
 * PATH lines become what the caller's callback returns. EditAutoexecSection splits the text into
 * lines, takes the section's line indexes from AutoexecLines and builds the result in one pass,
 * with PathList picking out the PATH lines. It works on strings alone; reading and saving the file
 * is the caller's part.
 */
#include "install/autoexec_section.h"

#include <vector>

#include "dos/dos_names.h"
#include "dos/dosbox_conf.h"

namespace tarn {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::string> PathList(const std::string& line) {
  if (line.size() < 4 || UpperAscii(line.substr(0, 4)) != "PATH") return std::nullopt;
  size_t i = 4;
  if (i < line.size() && !IsBlank(line[i]) && line[i] != '=' && line[i] != ';') return std::nullopt;
  if (i < line.size() && line[i] == ';') ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '=') ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return std::nullopt;
  // "path = C:\DOS;" passes a blank, the "=" and a blank, and gives "C:\DOS;" with its case kept.
  return line.substr(i);
}

AutoexecEdit EditAutoexecSection(const std::string& conf, const std::string& setLine,
                                 const std::function<std::string(const std::string& line, const std::string& list)>& pathLine) {
  AutoexecEdit out;
  const std::string eol = conf.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < conf.size();) {
    size_t end = conf.find('\n', pos);
    if (end == std::string::npos) end = conf.size();
    std::string l = conf.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    pos = end + 1;
  }
  // These indexes are used on `lines`, so the split above must number lines just as AutoexecLines
  // does.
  std::vector<size_t> section = AutoexecLines(conf);
  for (size_t i : section)
    if (lines[i].find("SET TARNVIK=") != std::string::npos) out.setsTarnvik = true;
  if (out.setsTarnvik) {
    out.text = conf;
    return out;
  }
  // Without a line of its own, the SET line goes under the last [autoexec] heading.
  size_t heading = lines.size();
  if (section.empty()) {
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string t = UpperAscii(lines[i]);
      t.erase(0, t.find_first_not_of(" \t"));
      if (t.rfind("[AUTOEXEC]", 0) == 0) heading = i;
    }
  }
  std::vector<bool> inSection(lines.size(), false);
  for (size_t i : section) inSection[i] = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (inSection[i]) {
      // What DOSBox runs is the line without its blanks around it.
      std::string run = line.substr(line.find_first_not_of(" \t\f"));
      if (auto list = PathList(run)) line = pathLine(run, *list);
    }
    out.text += line + eol;
    // When the section has lines, `heading` is still lines.size() and matches no i, so the SET
    // line goes in once.
    if ((!section.empty() && i == section.front()) || i == heading) out.text += setLine + eol;
  }
  if (section.empty() && heading == lines.size()) out.text += "[autoexec]" + eol + setLine + eol;
  return out;
}

}  // namespace tarn
