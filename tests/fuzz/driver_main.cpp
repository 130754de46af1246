// Stand-in for libFuzzer where clang is not the compiler: feeds the target
// its built-in seeds and every file in the folders named after the seconds
// (its seed corpus, the crashes kept as regression inputs), then random
// mutations of them for N seconds (argv[1]).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Each target lists a few interesting inputs.
extern const std::vector<std::string>& FuzzSeeds();

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  std::mt19937 rng(12345);
  std::vector<std::string> pool = FuzzSeeds();
  for (int a = 2; a < argc; ++a) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[a], ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      pool.push_back(bytes.str());
    }
    // A folder named but not there is no seed: say so rather than pass.
    if (ec) {
      std::fprintf(stderr, "cannot read %s: %s\n", argv[a], ec.message().c_str());
      return 1;
    }
  }
  if (pool.empty()) pool.push_back("");
  for (const auto& s : pool) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::string s = pool[rng() % pool.size()];
    int edits = 1 + rng() % 8;
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 4) {
        case 0: if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng()); break;
        case 1: s.insert(s.begin() + (s.empty() ? 0 : rng() % (s.size() + 1)), static_cast<char>(rng())); break;
        case 2: if (!s.empty()) s.erase(rng() % s.size(), 1 + rng() % 4); break;
        case 3: s += pool[rng() % pool.size()]; break;
      }
    }
    if (s.size() > 8192) s.resize(8192);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    if (pool.size() < 256 && rng() % 16 == 0) pool.push_back(s);
    ++runs;
  }
  std::printf("%ld runs, no crash\n", runs);
  return 0;
}
