#pragma once
// A temporary folder for a test, removed with everything in it afterwards.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarn::test {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "tarnset-test-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
    path = t;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Str() const { return path.string(); }
  // The host path of rel inside the folder; "" is the folder itself.
  std::string Str(const std::string& rel) const { return rel.empty() ? Str() : Str() + "/" + rel; }
  void Write(const std::string& rel, const std::string& bytes = "") const {
    std::filesystem::create_directories((path / rel).parent_path());
    std::ofstream(path / rel, std::ios::binary) << bytes;
  }
  void Mkdir(const std::string& rel) const { std::filesystem::create_directories(path / rel); }
  std::string Read(const std::string& rel) const {
    std::ifstream in(path / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(path / rel); }
  // Whether rel names an entry at all: a link counts even when it leads nowhere.
  bool Has(const std::string& rel) const {
    return std::filesystem::exists(std::filesystem::symlink_status(path / rel));
  }
  // The names in the folder itself, sorted.
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace tarn::test
