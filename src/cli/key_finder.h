#pragma once
// Many keys looked for in many lines at once (Aho-Corasick), ASCII letters
// in either case alike: for each key the first line that starts with it and
// the first line that holds it anywhere, with the place in that line. What
// a search per key would find, in one pass over the lines, so a door of
// twenty thousand settings costs ten times one of two thousand, not a
// hundred times.
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn {

class KeyFinder {
 public:
  // An empty key is in every line: it names nothing and is never found.
  explicit KeyFinder(const std::vector<std::string_view>& keys);

  // Where a key was found: the line's index in the lines scanned (-1: in
  // none) and the place of its first occurrence there.
  struct Found {
    long line = -1;
    size_t at = 0;
  };
  // Looks through the lines in order; the views need not outlive the call.
  void Scan(const std::vector<std::string_view>& lines);

  const Found& Starting(size_t key) const { return starting_[node_[key]]; }
  const Found& Holding(size_t key) const { return holding_[node_[key]]; }

 private:
  int Child(int node, unsigned char c) const;

  struct Node {
    std::vector<std::pair<unsigned char, int>> next;
    int fail = 0;
    int dict = 0;  // the longest proper suffix that is a key; 0: none
    int depth = 0;
    bool key = false;
  };
  std::vector<Node> nodes_;
  std::vector<int> node_;  // the node each key ends on (0 for an empty key)
  std::vector<Found> starting_, holding_;
  size_t keys_ = 0;  // nodes that end a key
};

}  // namespace tarn
