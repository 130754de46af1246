// The configuration reader and writer on arbitrary file bytes: no crash, no
// access past a table, and a save that is whole CR LF lines starting with
// "[BBS SETUP]" and holding the single-space line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_lines.h"

namespace {

void Check(bool ok) {
  // Aborting ends the process at once, which a fuzzer records as a crash, and unlike assert it
  // stays in when NDEBUG is defined.
  if (!ok) std::abort();
}

// Empty text fails here, so a caller that allows it has to test for that first. Both directions
// are checked: a CR needs an LF after it and an LF a CR before it.
bool WholeCrLfLines(const std::string& text) {
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tarn::ConfigLines lines = tarn::SplitConfigLines(bytes);

  tarn::SetupConfig cfg;
  const char* doors[] = {"Door One", "BBS", "CDROMS", "  Spaced  ", "", "A very long door name indeed"};
  // Names go in from slot 1, with a leading space and exactly 17 characters: "Door One" gains
  // eight trailing spaces, while the longest is cut to " A very long door". "BBS" and "CDROMS"
  // also occur as section headers in the seeds.
  for (int i = 0; i < 6; ++i) cfg.doorNames[i + 1] = (" " + std::string(doors[i]) + std::string(17, ' ')).substr(0, 17);
  cfg.doorCount = 6;
  tarn::ReadConfigLines(cfg, lines);
  for (int i = 1; i <= 6; ++i) {
    const std::string& t = cfg.doorTexts[i];
    Check(t.empty() || (t[0] == '[' && WholeCrLfLines(t)));
  }

  std::string saved = tarn::BuildConfigText(cfg, lines);
  Check(saved.rfind("[BBS SETUP]\r\n", 0) == 0);
  Check(WholeCrLfLines(saved));
  tarn::ConfigLines out = tarn::SplitConfigLines(saved);
  bool single = false;
  for (const auto& l : out) single |= l == " ";
  Check(single);

  // The saved file reads again without trouble.
  tarn::SetupConfig again;
  // Set before the read, as for cfg above, so the second pass meets the same six doors.
  again.doorNames = cfg.doorNames;
  again.doorCount = cfg.doorCount;
  tarn::ReadConfigLines(again, out);
  tarn::BuildConfigText(again, out);

  // The results of these lookups are dropped; they only have to survive arbitrary lines.
  tarn::ConfigLines section;
  tarn::FindDoorSection(lines, cfg, "Door One", section);
  std::string target;
  // front() on an empty vector is undefined, and empty input may give no lines.
  if (!lines.empty()) tarn::FindKeyValue(lines.front(), "sysop=", target);
  return 0;
}

const std::vector<std::string>& FuzzSeeds() {
  static const std::vector<std::string> seeds = [] {
    auto join = [](const tarn::ConfigLines& l) {
      std::string s;
      for (const auto& x : l) s += x + "\r\n";
      return s;
    };
    std::vector<std::string> v;
    v.push_back(join(tarn::DefaultConfigLines('C')));
    v.push_back(join({"[BBS SETUP]", "BBS NAME=Big", "nodes=120", "node99=x", "node1 baud=AUTO", "comport4 base=1",
                      "", "[EXTERNAL PROTOCOLS]", "protocol type=Z", "broken", "protocol menu letter=z",
                      "protocol batchname=C:\\A\\B.BAT", "[CDROMS]", "cdroms=70", "volume=V", "cdrom name=N",
                      " ", "[Door One]", "sysop=door", "nodes=3", "[BBS]", "x=1", "[CDROMS]", "cdroms=2"}));
    using namespace std::string_literals;
    // The s suffix keeps the length, so the text goes on past the \x00 byte instead of ending
    // there; LF, CR and CR LF endings are mixed.
    v.push_back("[cdroms]\ncdroms=2\nvolume=a\rcdrom name=b\r\ncdrom drive letter=\x00\xff\n[External Protocols]"s);
    v.push_back(std::string(" \r\n[SPACED]\r\n\r\nk=v\r\n[Spaced]\r\n[spaced]\r\nk=2"));
    return v;
  }();
  return seeds;
}
