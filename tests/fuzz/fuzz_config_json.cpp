// The JSON import on arbitrary bytes: no crash (no exception either), and
// either a refusal that leaves the configuration as it was or one the writer
// saves whole, which the same import again leaves as it is.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/batch_host.h"
#include "cli/config_json.h"
#include "config/config_lines.h"
#include "session/session.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

tarn::Session& FuzzRun() {
  static tarn::BatchHost host;
  static tarn::Session run(host);
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarn::Session& run = FuzzRun();
  run.config.cfg = tarn::SetupConfig{};
  tarn::ReadConfigLines(run.config.cfg, tarn::DefaultConfigLines('C'));
  const tarn::SetupConfig before = run.config.cfg;
  std::string error;
  bool ok = tarn::ImportConfig(run.config, std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!ok) {
    Check(!error.empty());
    Check(tarn::BuildConfigText(run.config.cfg, tarn::DefaultConfigLines('C')) ==
          [&] {
            tarn::SetupConfig copy = before;
            return tarn::BuildConfigText(copy, tarn::DefaultConfigLines('C'));
          }());
    return 0;
  }
  // Whatever was taken is saved in lines: no value can hold a line break.
  std::string text = tarn::BuildConfigText(run.config.cfg, tarn::DefaultConfigLines('C'));
  size_t ends = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++ends;
  Check(tarn::SplitConfigLines(text).size() == ends);
  // Values are stored as the screens store them: taken again, nothing changes.
  Check(tarn::ImportConfig(run.config, std::string_view(reinterpret_cast<const char*>(data), size), &error));
  Check(tarn::BuildConfigText(run.config.cfg, tarn::DefaultConfigLines('C')) == text);
  return 0;
}

const std::vector<std::string>& FuzzSeeds() {
  static const std::vector<std::string> seeds = {
      R"({"bbs": {"name": "Owl", "type": "PCB", "data": "DOOR.SYS", "version": "1", "sysop": "Ann"}})",
      R"({"nodes": [{"path": "C:\\N1\\DOOR.SYS", "baud": "AUTO", "lock": "LOCKED", "comport": 2}]})",
      R"({"comports": [{"irq": "4", "base": "03F8"}, {"irq": 3, "base": "02F8"}, {"irq": "4", "base": "03E8"},
          {"irq": "3", "base": "02E8"}], "batch_directory": "C:\\B"})",
      R"({"protocols": [{"type": "Zmodem", "menu_letter": "Z", "batch_name": "EXTSZ.BAT"}]})",
      R"({"cdroms": [{"drive_letter": "E", "name": "Disc", "type_file_path": "C:\\CD", "volume": "V",
          "view_level": "10", "download_level": 20, "type": "A"}], "doors": {}})",
      R"([[[{"a": [1, 2.5, true, null, "\u00e9"]}]]])",
  };
  return seeds;
}
