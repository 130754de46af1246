/*
 * Checks a save by recording its disk steps once, then judging the folder at each point where the
 * save could stop. CheckPowerCuts replays the recorded steps on a PowerCutDisk and asks for the
 * contents left after each prefix; CheckKills forks a real run for each stopping point and reads
 * the real folder. Both hand a name-to-contents map to BrokenClaim, which returns the first broken
 * promise or an empty string. SaveRun's setUp must restore the starting files each time, since it
 * runs again before each save and before the model is loaded.
 */
#include "support/save_steps.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tarn::test {

namespace {

std::string Base(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Reads are no disk steps: they change nothing a cut could leave half done.
bool DiskStep(const FileStep& s) { return s.step != "read"; }

std::string Shown(const std::optional<std::string>& text) {
  return text ? std::to_string(text->size()) + " bytes" : std::string("missing");
}

}  // namespace

PowerCutDisk::PowerCutDisk(const std::filesystem::path& dir) {
  for (const auto& [name, contents] : FilesIn(dir)) {
    names_[name] = files_.size();
    files_.push_back({contents, contents});
  }
}

// Names change at once in this model and only data waits for a sync. Create T, write "abc", rename
// T over F: a cut then shows F empty, but with a sync before the rename it shows "abc". A step on
// a name the model doesn't hold throws from at().
void PowerCutDisk::Apply(const RecordedStep& s) {
  const std::string name = Base(s.path);
  if (s.step == "create") {
    // A name created again gets a fresh entry; the old one stays, so another name linked to it
    // keeps its contents.
    names_[name] = files_.size();
    files_.push_back({});
  } else if (s.step == "write") {
    files_.at(names_.at(name)).data += s.data;
  } else if (s.step == "sync") {
    File& f = files_.at(names_.at(name));
    f.synced = f.data;
  } else if (s.step == "link") {
    // Both names share one index, so a later write or sync through either shows under both.
    names_[Base(s.to)] = names_.at(name);
  } else if (s.step == "rename") {
    size_t file = names_.at(name);
    names_.erase(name);
    names_[Base(s.to)] = file;
  } else if (s.step == "unlink") {
    names_.erase(name);
  }
}

std::map<std::string, std::string> PowerCutDisk::AfterCut() const {
  std::map<std::string, std::string> out;
  for (const auto& [name, file] : names_) out[name] = files_[file].synced;
  return out;
}

std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    // is_regular_file follows symlinks, so links need their own test to be left out.
    if (!e.is_regular_file() || e.is_symlink()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out[e.path().filename().string()] = ss.str();
  }
  return out;
}

std::string BrokenClaim(const std::map<std::string, std::string>& files, const SaveClaims& c) {
  auto get = [&](const std::string& name) -> std::optional<std::string> {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
  std::optional<std::string> file = get(c.file);
  // A missing file is fine only if there was none before; with no earlier version, a file that is
  // there must equal the new one.
  if (file ? *file != c.after && file != c.before : c.before.has_value())
    return c.file + " is neither its old nor its new version: " + Shown(file);
  // From here on the new file counts as in place, which makes the backup and the kept version
  // compulsory; until then they may still be in their earlier state.
  const bool saved = file == c.after;
  if (!c.backup.empty() && c.before) {
    std::optional<std::string> backup = get(c.backup);
    if (backup ? backup != c.before && backup != c.backupBefore : c.backupBefore.has_value())
      return c.backup + " is neither the old backup nor the old file: " + Shown(backup);
    if (saved && backup != c.before) return "the new " + c.file + " is in place but " + c.backup + " is not the old one";
  }
  if (!c.kept.empty()) {
    std::optional<std::string> kept = get(c.kept);
    if (kept && *kept != c.keptContents) return c.kept + " is not the version it keeps: " + Shown(kept);
    if (saved && !kept) return "the new " + c.file + " is in place but " + c.kept + " is missing";
  }
  for (const auto& [name, contents] : c.made)
    if (std::optional<std::string> made = get(name); made && *made != contents)
      return name + " is not whole: " + Shown(made);
  return std::string();
}

std::vector<RecordedStep> RecordSave(const SaveRun& run) {
  std::vector<RecordedStep> steps;
  run.setUp();
  run.save([&](const FileStep& s) {
    if (DiskStep(s)) steps.push_back({std::string(s.step), std::string(s.path), std::string(s.to), std::string(s.data)});
    return 0;
  });
  return steps;
}

std::string CheckPowerCuts(const SaveRun& run, const SaveClaims& claims) {
  std::vector<RecordedStep> steps = RecordSave(run);
  std::string failures;
  // Without this, a save that did nothing would pass, because the old file satisfies the claims at
  // each cut.
  if (std::map<std::string, std::string> now = FilesIn(run.dir); !now.count(claims.file) || now[claims.file] != claims.after)
    failures += "the save itself did not end with the new file\n";
  // Recording left the folder in its saved state; the model has to start from the files as they
  // were before.
  run.setUp();
  PowerCutDisk disk(run.dir);
  // Three steps give four cuts: k = 0 is the untouched folder, k = 3 the cut after the last step.
  for (size_t k = 0; k <= steps.size(); ++k) {
    if (k > 0) disk.Apply(steps[k - 1]);
    std::string broken = BrokenClaim(disk.AfterCut(), claims);
    if (!broken.empty())
      failures += "cut after " + std::to_string(k) + " steps" +
                  (k ? " (" + steps[k - 1].step + " " + Base(steps[k - 1].path) + ")" : std::string()) + ": " +
                  broken + "\n";
  }
  return failures;
}

std::string CheckKills(const SaveRun& run, const SaveClaims& claims) {
  // The count must come from the same DiskStep filter as the hook below, or the kill numbers would
  // not match the steps.
  const size_t count = RecordSave(run).size();
  std::string failures;
  for (size_t at = 0; at <= count; ++at) {
    run.setUp();
    pid_t pid = fork();
    if (pid < 0) return "fork failed\n";
    if (pid == 0) {
      size_t seen = 0;
      // An exception must not carry the child out of this function into the parent's test code.
      try {
        run.save([&](const FileStep& s) {
          if (DiskStep(s) && seen++ == at) kill(getpid(), SIGKILL);
          return 0;
        });
      } catch (...) {
      }
      // Reached when at equals count: no step matched, so the child dies after the whole save.
      kill(getpid(), SIGKILL);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
      failures += "killed before step " + std::to_string(at) + ": the run was not killed\n";
    // Data written by a killed process survives in the kernel even unsynced, so this run tests the
    // order of steps, not the syncs.
    std::string broken = BrokenClaim(FilesIn(run.dir), claims);
    if (!broken.empty()) failures += "killed before step " + std::to_string(at) + ": " + broken + "\n";
  }
  return failures;
}

}  // namespace tarn::test
