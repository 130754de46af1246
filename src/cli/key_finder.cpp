/*
 * Builds a trie of the upper-cased keys, joins its nodes with failure links, then reads the lines
 * through it once. The constructor must finish both steps before Scan walks the trie. Scan records
 * its finds by trie node, and node_ leads from a key's number to its node, so equal keys, or keys
 * that differ in ASCII case, share one result. Nodes refer to each other by index, with 0 as the
 * root.
 */
#include "cli/key_finder.h"

#include <algorithm>

namespace tarn {

namespace {

unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

}  // namespace

// Gives -1 where no edge fits. The edges hold folded characters, so c must come through Fold
// first.
int KeyFinder::Child(int node, unsigned char c) const {
  for (const auto& [ch, to] : nodes_[static_cast<size_t>(node)].next)
    if (ch == c) return to;
  return -1;
}

KeyFinder::KeyFinder(const std::vector<std::string_view>& keys) {
  nodes_.emplace_back();
  node_.reserve(keys.size());
  for (std::string_view key : keys) {
    int at = 0;
    for (char c : key) {
      int next = Child(at, Fold(c));
      if (next < 0) {
        next = static_cast<int>(nodes_.size());
        // This may move the nodes in memory, so they are looked up again by index afterwards.
        nodes_.emplace_back();
        nodes_.back().depth = nodes_[static_cast<size_t>(at)].depth + 1;
        nodes_[static_cast<size_t>(at)].next.emplace_back(Fold(c), next);
      }
      at = next;
    }
    // A repeated key is counted once, since Scan compares its finds with keys_ to know when it may
    // stop. With keys "AB" and "ab" keys_ is 1.
    if (at != 0 && !nodes_[static_cast<size_t>(at)].key) {
      nodes_[static_cast<size_t>(at)].key = true;
      ++keys_;
    }
    node_.push_back(at);
  }
  // Failure links breadth first: each node's longest proper suffix in the trie.
  std::vector<int> queue;
  for (const auto& [ch, to] : nodes_[0].next) queue.push_back(to);
  for (size_t q = 0; q < queue.size(); ++q) {
    const int u = queue[q];
    for (const auto& [ch, v] : nodes_[static_cast<size_t>(u)].next) {
      // Breadth first order means that the links of shorter prefixes are ready here. With keys
      // "ABC" and "BC", the node for "ABC" fails to "BC", which is a key, so dict points there
      // too.
      int f = nodes_[static_cast<size_t>(u)].fail;
      int w = Child(f, ch);
      while (w < 0 && f != 0) {
        f = nodes_[static_cast<size_t>(f)].fail;
        w = Child(f, ch);
      }
      Node& nv = nodes_[static_cast<size_t>(v)];
      nv.fail = w < 0 ? 0 : w;
      const Node& nf = nodes_[static_cast<size_t>(nv.fail)];
      nv.dict = nf.key ? nv.fail : nf.dict;
      queue.push_back(v);
    }
  }
  starting_.assign(nodes_.size(), Found{});
  holding_.assign(nodes_.size(), Found{});
}

void KeyFinder::Scan(const std::vector<std::string_view>& lines) {
  size_t started = 0, held = 0;
  for (size_t i = 0; i < lines.size() && (started < keys_ || held < keys_); ++i) {
    const std::string_view line = lines[i];
    const long index = static_cast<long>(i);
    // Keys the line starts with: down the trie from its first character.
    for (int at = 0, k = 0; started < keys_ && k < static_cast<int>(line.size()); ++k) {
      at = Child(at, Fold(line[static_cast<size_t>(k)]));
      if (at < 0) break;
      if (nodes_[static_cast<size_t>(at)].key && starting_[static_cast<size_t>(at)].line < 0) {
        starting_[static_cast<size_t>(at)] = {index, 0};
        ++started;
      }
    }
    // Keys anywhere in it. A key found before has had every key that ends it
    // found then too, so the walk down the suffixes stops at the first one.
    int state = 0;
    for (size_t k = 0; held < keys_ && k < line.size(); ++k) {
      const unsigned char c = Fold(line[k]);
      int next = Child(state, c);
      while (next < 0 && state != 0) {
        state = nodes_[static_cast<size_t>(state)].fail;
        next = Child(state, c);
      }
      state = next < 0 ? 0 : next;
      const Node& s = nodes_[static_cast<size_t>(state)];
      for (int t = s.key ? state : s.dict; t != 0 && holding_[static_cast<size_t>(t)].line < 0;
           t = nodes_[static_cast<size_t>(t)].dict) {
        // The match ends at k, so it starts depth - 1 before it: a two-letter key ending at k = 4
        // gets place 3.
        holding_[static_cast<size_t>(t)] = {index, k + 1 - static_cast<size_t>(nodes_[static_cast<size_t>(t)].depth)};
        ++held;
      }
    }
  }
}

}  // namespace tarn
