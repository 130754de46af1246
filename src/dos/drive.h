#pragma once
// One kind of DOS drive: what a path inside it leads to, its files, its
// directory listings and its label. DosFs parses paths, keeps the drive map
// and the DOS error rules; a drive only answers for what lies below its root.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "dos/dosfs.h"

namespace tarn {

// The most a directory entry's size can say; larger files show this.
constexpr uint64_t kMaxDosFileSize = 0xFFFFFFFFull;

// What a drive keeps about a node beyond the common fields (an image entry).
struct DriveNodeData {
  virtual ~DriveNodeData() = default;
};

// Where a list of components leads on a drive.
struct DriveNode {
  int error = 0;  // the path cannot be followed: 3 (a directory on the way is missing) or 21
  bool exists = false, isDir = false, isRoot = false;
  std::string name;  // the name found (real case), else the last component as given
  std::string host;  // host path of a host file (as far as it exists, then as given); else the drive's image
  std::string dir;   // host directory that holds a host file
  std::tm time{};    // the node's own date and time (a directory's, for the label entry)
  std::shared_ptr<const DriveNodeData> data;
};

class Drive {
 public:
  virtual ~Drive() = default;

  // Components from the root, each matched as DOS matches names (see
  // DosFs); the last one may be missing, then the node names the directory
  // that would hold it.
  virtual DriveNode Resolve(const std::vector<std::string>& comps) const = 0;
  // Opens a node Resolve found (a file, or a missing one to create); the
  // caller has checked the DOS rules. A failure carries the DOS error.
  virtual Result<std::unique_ptr<DosFile>> Open(const DriveNode& node, OpenMode mode) const = 0;
  // Entries of a directory whose 8.3 names match `pattern`: "." and ".."
  // outside the root, any order, attributes not yet filtered; or a DOS error.
  virtual Result<std::vector<DirEntry>> List(const DriveNode& dir, const std::string& pattern) const = 0;
  // The drive's volume label (empty when it has none), or 21.
  virtual Result<std::string> Label() const = 0;
  // Whether DOS may change files here; node.host and node.dir then name
  // host files that delete, rename and safe replace work on.
  virtual bool Writable() const = 0;
  // Whether node.host is the host file itself (not a file inside an image).
  virtual bool HostFiles() const = 0;
};

}  // namespace tarn
