#include "cli/batch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/batch_config.h"
#include "cli/batch_host.h"
#include "cli/config_check.h"
#include "cli/config_json.h"
#include "cli/unified_diff.h"
#include "config/config_document.h"
#include "config/config_file.h"
#include "console/cp437.h"

namespace tarn {

namespace {

// Text from files and input goes to a terminal as something to read, never
// to obey: control bytes are written as \xNN (line feeds too unless
// `lines`); `cp437` turns the file's other bytes into the UTF-8 of their
// glyphs.
std::string Shown(std::string_view text, bool cp437, bool lines = false) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // Printable ASCII goes as it is, a run at a time.
    size_t run = i;
    while (run < text.size() && static_cast<uint8_t>(text[run]) >= 0x20 && static_cast<uint8_t>(text[run]) < 0x7F)
      ++run;
    out.append(text, i, run - i);
    if (run == text.size()) break;
    const uint8_t b = static_cast<uint8_t>(text[run]);
    if ((b < 0x20 || b == 0x7F) && !(lines && b == '\n')) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else if (b >= 0x80 && cp437) {
      AppendUtf8(out, b);
    } else {
      out += static_cast<char>(b);
    }
    i = run + 1;
  }
  return out;
}

void Fail(const std::string& what) { std::fprintf(stderr, "tarnset: %s\n", Shown(what, false).c_str()); }


}  // namespace

bool WriteStdout(std::string_view text) {
  errno = 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  ok = std::fflush(stdout) == 0 && ok && !std::ferror(stdout);
  if (!ok) Fail(std::string("cannot write to standard output: ") + (errno ? std::strerror(errno) : "write failed"));
  return ok;
}

int RunCheck(const std::string& candidate) {
  BatchHost host;
  // On the heap: a whole configuration is too large a thing for the stack.
  auto owned = std::make_unique<ConfigDocument>(host);
  ConfigDocument& doc = *owned;
  IniText ini;
  ValueLines from;
  std::string error;
  if (!LoadBatchConfig(doc, ini, true, &error, &from, candidate.empty() ? nullptr : &candidate)) {
    Fail(error);
    return 2;
  }
  std::vector<ConfigProblem> problems = CheckConfig(doc, ini.lines, from, ini.bytes);
  // A file read only in part is no answer about the whole file.
  if (!doc.readFault.empty()) {
    Fail(doc.readFault);
    return 2;
  }
  std::string out;
  out.reserve(problems.size() * 96);
  for (ConfigProblem& p : problems) {
    // A candidate's problems are the candidate's, by the name it was given.
    if (!candidate.empty() && p.file == "TARNVIK.INI") p.file = InputName(candidate);
    out += Shown(FormatProblem(p), true) + "\n";
  }
  if (!WriteStdout(out)) return 2;
  // Nothing is left to do but give the memory back: the kernel does it at
  // once, where freeing every line, value and message read takes longer
  // than many a check. stdout is flushed; nothing else is open for writing.
  std::_Exit(problems.empty() ? 0 : 1);
}

int RunExport() {
  BatchHost host;
  ConfigDocument doc(host);
  IniText ini;
  std::string error;
  if (!LoadBatchConfig(doc, ini, true, &error)) {
    Fail(error);
    return 2;
  }
  std::string out;
  try {
    out = ExportConfig(doc, ini.lines).dump(2) + "\n";
  } catch (const std::exception& e) {
    Fail(std::string("--export: ") + e.what());
    return 2;
  }
  if (!doc.readFault.empty()) {
    Fail(doc.readFault);
    return 2;
  }
  return WriteStdout(out) ? 0 : 2;
}

int RunImport(const std::string& from, bool dryRun) {
  BatchHost host;
  ConfigDocument doc(host);
  IniText ini;
  std::string error;
  if (!FindConfigPaths(doc, &error)) {
    Fail(error);
    return 2;
  }
  // The same lock as the screens: no save behind an open TARNSET's back. A
  // dry run saves nothing and waits for no one.
  if (!dryRun) {
    if (Status locked = LockConfig(doc); !locked) {
      Fail(locked.error().reason);
      return 1;
    }
  }
  if (!LoadBatchConfig(doc, ini, false, &error)) {
    Fail(error);
    return 2;
  }
  KeepTextRead(doc, ini);
  std::string text;
  if (!ReadWholeInput(from, text, kMaxBatchInput, &error)) {
    Fail(error + "; TARNVIK.INI not changed");
    return 2;
  }
  static const ConfigLines kNoFile;
  const bool imported = ImportConfig(doc, text, &error, ini.exists ? ini.lines : kNoFile);
  // A door file that failed to read makes every door key look unknown: the
  // fault is the cause to tell, not the input.
  if (!imported && doc.readFault.empty()) {
    Fail(InputName(from) + ": " + error + "; TARNVIK.INI not changed");
    return 2;
  }
  if (!doc.readFault.empty()) {
    Fail(doc.readFault + "; TARNVIK.INI not changed");
    return 2;
  }
  // What the save would write: the writer's own text over the same lines.
  SetupConfig saving = doc.cfg;
  const std::string next = BuildConfigText(saving, ini.lines);
  const bool changes = !ini.exists || next != ini.bytes;

  if (dryRun) {
    if (!changes) return WriteStdout("") ? 0 : 2;
    auto diff = UnifiedDiff(ini.exists ? ini.bytes : std::string(), next, ini.exists ? doc.ConfigPath : "/dev/null",
                            doc.ConfigPath + " (imported)");
    if (!diff) {
      Fail("--dry-run: " + diff.error().reason);
      return 2;
    }
    if (const LineEndCount ends = CountLineEnds(ini.bytes); ini.exists && ends.lf + ends.cr > 0)
      Fail(doc.ConfigPath + ": the import would end every line in CR LF, as the doors' DOS readers want");
    return WriteStdout(Shown(*diff, true, true)) ? 1 : 2;
  }
  // Re-running a playbook must not rotate away the only real backup.
  if (!changes) return WriteStdout(doc.ConfigPath + " already holds this configuration; nothing written\n") ? 0 : 2;
  const ConfigSave save = WriteConfig(doc);
  // Not saved, or saved with something to say (another program had changed
  // the file): the same words the screens show.
  if (std::string message = save.Message(); !message.empty()) Fail(message);
  if (!save.saved) return 1;
  // Set up by import: the first run is over, as after the screens' first run.
  if (!ini.exists) {
    const std::vector<FileNote> notes = WriteFirstRunMarker(doc);
    for (const FileNote& note : notes) Fail(note.text);
    if (!notes.empty()) return 1;
  }
  return 0;
}

}  // namespace tarn
