#pragma once
// The real program on a drive C of its own: a temporary folder mapped as C,
// with C:\TARNVIK as the program directory and TARNVIK naming its INI.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pty.h"
#include "support/temp_dir.h"

namespace tarn::test {

class DriveCE2E : public ::testing::Test {
 protected:
  DriveCE2E() : root(drive.path) { std::filesystem::create_directories(root / "TARNVIK"); }

  // The demo's door file in the program directory.
  void WithDemoDoorFile() const {
    std::filesystem::copy_file(std::filesystem::path(TARNSET_SOURCE_DIR) / "demo" / "TARNVIK.DAT",
                               root / "TARNVIK" / "TARNVIK.DAT");
  }
  std::vector<std::string> Env(std::vector<std::string> more = {}) const {
    std::vector<std::string> env = {"TARNVIK_DRIVE_C=" + root.string(), "TARNVIK=C:\\TARNVIK\\TARNVIK.INI"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  PtyOptions Options(int rows = 25, int cols = 80) const {
    PtyOptions o;
    o.cwd = root.string();
    o.rows = rows;
    o.cols = cols;
    return o;
  }
  // A file of the program directory, whole ("" when missing).
  std::string Prog(const std::string& name) const { return drive.Read("TARNVIK/" + name); }

  TempDir drive;
  const std::filesystem::path root;
};

}  // namespace tarn::test
