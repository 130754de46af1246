#pragma once
// Every step of a save put to the test: the disk steps recorded through the
// file services' seam, then replayed on a model of the folder cut off after
// each of them (data not yet synced lost, as a power cut loses it), and a
// real run of the save killed (SIGKILL) at each of them. After each, the
// file must be its old or its new version whole, and the backups what they
// claim to be.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos/safe_replace.h"

namespace tarn::test {

// A step as recorded: the seam's views made strings.
struct RecordedStep {
  std::string step, path, to, data;
};

// One folder's names and files, each file with its data as written and as
// synced; the steps of a save applied one by one.
class PowerCutDisk {
 public:
  // The folder's files as they are now, all on the disk.
  explicit PowerCutDisk(const std::filesystem::path& dir);
  void Apply(const RecordedStep& s);
  // Name -> contents after a power cut now: only what was synced is there.
  std::map<std::string, std::string> AfterCut() const;

 private:
  struct File {
    std::string data, synced;
  };
  std::map<std::string, size_t> names_;
  std::vector<File> files_;
};

// What a save promises about the folder at every moment.
struct SaveClaims {
  std::string file;                          // "TARNVIK.INI"
  std::optional<std::string> before;         // its contents before the save; nullopt: none
  std::string after;                         // after it
  std::string backup;                        // its backup's name; empty: none
  std::optional<std::string> backupBefore;   // the backup's contents before the save
  std::string kept;                          // a version kept under a name of its own; empty: none
  std::string keptContents;
  std::map<std::string, std::string> made;   // other files the save makes: missing or whole
};

// What is wrong with the folder's files (name -> contents), or empty.
std::string BrokenClaim(const std::map<std::string, std::string>& files, const SaveClaims& claims);

// The folder's regular files, name -> contents.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir);

// Puts the save's starting files in place (again), and runs the save with
// `hook` as the file services' seam.
struct SaveRun {
  std::filesystem::path dir;
  std::function<void()> setUp;
  std::function<void(const FileHook& hook)> save;
};

// Records the save's steps: setUp, save; the steps and what the files are then.
std::vector<RecordedStep> RecordSave(const SaveRun& run);
// For every prefix of the steps, the model cut there; the failures, one line each.
std::string CheckPowerCuts(const SaveRun& run, const SaveClaims& claims);
// For every step, a forked run killed just before it, and one killed after
// the save; the failures, one line each.
std::string CheckKills(const SaveRun& run, const SaveClaims& claims);

}  // namespace tarn::test
