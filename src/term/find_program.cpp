/*
 * Walks the colon-separated path and returns the first regular file this process may execute; each
 * directory is searched in both ways before the next, so an any-case match early on beats an exact
 * one later.
 */
#include "term/find_program.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tarn {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // X_OK on a directory means search permission, so the regular-file test is what keeps
  // directories out.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindOnPath(const std::string& name, const std::string& path) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : "";
  size_t pos = 0;
  // The <= admits a final empty entry: "a:" gives "a", then "" at pos 2.
  while (pos <= path.size()) {
    size_t end = path.find(':', pos);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(pos, end - pos);
    if (dir.empty()) dir.assign(1, '.');  // assigning "." trips a false -Wrestrict in g++ 12
    pos = end + 1;
    std::string exact = dir + "/" + name;
    if (IsExecutableFile(exact)) return exact;
    std::vector<std::string> matches;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (strcasecmp(e->d_name, name.c_str()) == 0 && IsExecutableFile(dir + "/" + e->d_name))
          matches.push_back(e->d_name);
      closedir(d);
    }
    if (!matches.empty()) return dir + "/" + *std::min_element(matches.begin(), matches.end());
  }
  return "";
}

}  // namespace tarn
