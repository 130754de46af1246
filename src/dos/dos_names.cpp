/*
 * Compares, checks and matches DOS names by plain ASCII rules, with no locale and no state kept
 * between calls. A search goes furthest: DosWildMatch upper-cases pattern and name, ToFcb lays
 * each out as 8+3 characters through FillPart, and the two are compared place by place.
 */
#include "dos/dos_names.h"

#include <array>
#include <cstring>

namespace tarn {

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the usual case, at memcmp's speed
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

static bool Valid83Char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its string, so without the first test a zero byte
  // would pass as a name character.
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool IsValid83(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  // A second dot stays in the extension, where Valid83Char refuses it: "A.B.C" fails on the dot in
  // "B.C".
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  for (char c : base)
    if (!Valid83Char(c)) return false;
  for (char c : ext)
    if (!Valid83Char(c)) return false;
  return true;
}

namespace {

using Fcb = std::array<char, 11>;

// Name and extension padded with blanks; "*" becomes "?" to the end of its part.
void FillPart(std::string_view part, char* out, size_t width) {
  size_t i = 0;
  for (; i < width && i < part.size(); ++i) {
    if (part[i] == '*') {
      for (; i < width; ++i) out[i] = '?';
      return;
    }
    out[i] = part[i];
  }
  for (; i < width; ++i) out[i] = ' ';
}

Fcb ToFcb(std::string_view s) {
  Fcb f;
  // Split at their first dot, both of these would become eleven blanks and match each other.
  if (s == "." || s == "..") {
    f.fill(' ');
    std::memcpy(f.data(), s.data(), s.size());
    return f;
  }
  size_t dot = s.find('.');
  std::string_view base = s.substr(0, dot);
  std::string_view ext;
  if (dot != std::string_view::npos) {
    ext = s.substr(dot + 1);
    // Text from a second dot on is dropped, so "A.B.C" searches like "A.B".
    ext = ext.substr(0, ext.find('.'));
  }
  FillPart(base, f.data(), 8);
  FillPart(ext, f.data() + 8, 3);
  return f;
}

}  // namespace

bool DosWildMatch(std::string_view pattern, std::string_view name) {
  Fcb p = ToFcb(UpperAscii(pattern));
  Fcb n = ToFcb(UpperAscii(name));
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::string LabelEntryName(std::string_view label) {
  if (label.size() <= 8) return std::string(label);
  return std::string(label.substr(0, 8)) + "." + std::string(label.substr(8));
}

}  // namespace tarn
