#include "cli/batch.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "config/config_document.h"
#include "cli/batch_config.h"
#include "cli/batch_host.h"
#include "cli/config_check.h"
#include "cli/config_json.h"
#include "config/config_file.h"
#include "console/cp437.h"

namespace tarn {

namespace {

// Text from files and input goes to a terminal as something to read, never
// to obey: control bytes are written as \xNN; `cp437` turns the file's
// other bytes into the UTF-8 of their glyphs.
std::string Shown(std::string_view text, bool cp437) {
  std::string out;
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else if (b >= 0x80 && cp437) {
      AppendUtf8(out, b);
    } else {
      out += c;
    }
  }
  return out;
}

void Fail(const std::string& what) { std::fprintf(stderr, "tarnset: %s\n", Shown(what, false).c_str()); }

// The whole of a file or of stdin, at most `limit` bytes and one more, so an
// endless source (a device, a pipe that never ends) is cut off.
bool ReadInput(const std::string& from, std::string& text, size_t limit, std::string* error) {
  std::istream* in = &std::cin;
  std::ifstream file;
  if (from != "-") {
    file.open(from, std::ios::binary);
    if (!file) {
      *error = "cannot read " + from;
      return false;
    }
    in = &file;
  }
  text.clear();
  char buf[65536];
  while (text.size() <= limit && in->read(buf, sizeof buf).gcount() > 0) text.append(buf, in->gcount());
  if (in->bad()) {
    *error = "cannot read " + (from == "-" ? std::string("standard input") : from);
    return false;
  }
  return true;
}

}  // namespace

int RunCheck() {
  BatchHost host;
  ConfigDocument doc(host);
  ConfigLines lines;
  ValueLines from;
  std::string error;
  if (!LoadBatchConfig(doc, lines, true, &error, &from)) {
    Fail(error);
    return 2;
  }
  std::vector<ConfigProblem> problems = CheckConfig(doc, lines, from);
  // A file read only in part is no answer about the whole file.
  if (!doc.readFault.empty()) {
    Fail(doc.readFault);
    return 2;
  }
  std::string out;
  for (const ConfigProblem& p : problems) out += Shown(FormatProblem(p), true) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return problems.empty() ? 0 : 1;
}

int RunExport() {
  BatchHost host;
  ConfigDocument doc(host);
  ConfigLines lines;
  std::string error;
  if (!LoadBatchConfig(doc, lines, true, &error)) {
    Fail(error);
    return 2;
  }
  std::string out = ExportConfig(doc).dump(2) + "\n";
  if (!doc.readFault.empty()) {
    Fail(doc.readFault);
    return 2;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}

int RunImport(const std::string& from) {
  BatchHost host;
  ConfigDocument doc(host);
  ConfigLines lines;
  std::string error;
  if (!FindConfigPaths(doc, &error)) {
    Fail(error);
    return 2;
  }
  // The same lock as the screens: no save behind an open TARNSET's back.
  if (Status locked = LockConfig(doc); !locked) {
    Fail(locked.error().reason);
    return 1;
  }
  if (!LoadBatchConfig(doc, lines, false, &error)) {
    Fail(error);
    return 2;
  }
  std::string text;
  const std::string where = from == "-" ? std::string("standard input") : from;
  if (!ReadInput(from, text, 16u << 20, &error)) {
    Fail(error);
    return 2;
  }
  if (!ImportConfig(doc, text, &error)) {
    Fail(where + ": " + error + "; TARNVIK.INI not changed");
    return 2;
  }
  if (!doc.readFault.empty()) {
    Fail(doc.readFault + "; TARNVIK.INI not changed");
    return 2;
  }
  const ConfigSave save = WriteConfig(doc);
  // Not saved, or saved with something to say (another program had changed
  // the file): the same words the screens show.
  if (std::string message = save.Message(); !message.empty()) Fail(message);
  return save.saved ? 0 : 1;
}

}  // namespace tarn
