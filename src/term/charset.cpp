#include "term/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"

namespace tarn {
namespace {

// Lower case without '-', '_' and '.': "UTF-8", "utf8" and "Utf_8" alike.
std::string Folded(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_' || c == '.') continue;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return out;
}

bool IsUtf8(const std::string& f) { return f == "utf8"; }
bool IsCp437(const std::string& f) { return f == "cp437" || f == "ibm437" || f == "437"; }
// What the C and POSIX locales call their set.
bool SaysNothing(const std::string& f) { return f.empty() || f == "ansix341968" || f == "ascii" || f == "usascii"; }

// One iconv conversion, closed exactly once.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The whole of `in` converted, or nullopt where the target lacks it.
  std::optional<std::string> Convert(std::string in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    char buf[16];
    char* ip = in.data();
    size_t il = in.size();
    char* op = buf;
    size_t ol = sizeof buf;
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return std::nullopt;
    return std::string(buf, static_cast<size_t>(op - buf));
  }

 private:
  iconv_t cd_;
};

std::string Utf32(char32_t u) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

// The DEC Special Graphics character for a line-drawing glyph, 0 if none:
// double lines become single ones, the shades its checkerboard.
char DecGraphic(char32_t u) {
  switch (u) {
    case 0x2500: case 0x2550: return 'q';                                    // ─ ═
    case 0x2502: case 0x2551: return 'x';                                    // │ ║
    case 0x250C: case 0x2554: case 0x2552: case 0x2553: return 'l';          // ┌ ╔ ╒ ╓
    case 0x2510: case 0x2557: case 0x2555: case 0x2556: return 'k';          // ┐ ╗ ╕ ╖
    case 0x2514: case 0x255A: case 0x2558: case 0x2559: return 'm';          // └ ╚ ╘ ╙
    case 0x2518: case 0x255D: case 0x255B: case 0x255C: return 'j';          // ┘ ╝ ╛ ╜
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return 't';          // ├ ╠ ╞ ╟
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return 'u';          // ┤ ╣ ╡ ╢
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return 'w';          // ┬ ╦ ╤ ╥
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return 'v';          // ┴ ╩ ╧ ╨
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return 'n';          // ┼ ╬ ╪ ╫
    case 0x2591: case 0x2592: case 0x2593: return 'a';                       // ░ ▒ ▓
    case 0x2666: return '`';                                                 // ♦
    case 0x00B0: return 'f';
    case 0x00B1: return 'g';
    case 0x2264: return 'y';
    case 0x2265: return 'z';
    case 0x03C0: return '{';
    case 0x00A3: return '}';
    case 0x00B7: case 0x2219: return '~';
    default: return 0;
  }
}

// The ASCII stand-in of every CP437 glyph outside ASCII: the letter without
// its accent, the nearest sign.
constexpr char kStandIn[256 + 1] =
    " oo****.ooomfdd*><|!PS_|^v><L-^v !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>###|++++++|+++++"
    "++++-++++++++-+++++++++++++#_||-aBGpSsutFTOd8fen=+><||/~o..vn2# ";
static_assert(sizeof kStandIn == 257);  // 223-255

}  // namespace

CharsetChoice ChooseCharset(const std::optional<std::string>& setting, const std::string& localeCodeset) {
  CharsetChoice c;
  const bool asked = setting && !setting->empty();
  const std::string name = asked ? *setting : localeCodeset;
  const std::string f = Folded(name);
  if (IsUtf8(f) || (!asked && SaysNothing(f))) return c;
  if (IsCp437(f)) {
    c.kind = Charset::Cp437;
    return c;
  }
  // Any other set: one iconv knows, that writes ASCII as ASCII.
  Converter to(name.c_str(), "UTF-32LE");
  bool asciiKept = to.ok();
  for (char32_t u = 0x20; asciiKept && u < 0x7F; ++u) {
    auto b = to.Convert(Utf32(u));
    asciiKept = b && b->size() == 1 && static_cast<char32_t>(static_cast<unsigned char>((*b)[0])) == u;
  }
  if (asciiKept) {
    c.kind = Charset::Other;
    c.codeset = name;
  } else if (asked) {
    c.refusal = "TARNVIK_CHARSET=" + name + " is no character set it can draw in (utf-8, cp437, latin1, or another set iconv knows)";
  }
  // A locale naming a set we cannot use: UTF-8 as where it says nothing.
  return c;
}

std::string LocaleCodeset() {
  // Asked of setlocale and put back at once: the program itself keeps the C
  // locale (its bytes are CP437, not the terminal's set). newlocale would
  // do it without the global change, but leaks LOCPATH's copy in glibc.
  const char* was = setlocale(LC_CTYPE, nullptr);
  const std::string before = was ? was : "C";
  if (setlocale(LC_CTYPE, "")) {
    std::string set = nl_langinfo(CODESET);
    setlocale(LC_CTYPE, before.c_str());
    return SaysNothing(Folded(set)) ? std::string() : set;
  }
  // Not installed here: the name still says what the terminal speaks.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string name = v;
    size_t dot = name.find('.');
    if (dot == std::string::npos) return {};
    return name.substr(dot + 1, name.find('@', dot) - dot - 1);
  }
  return {};
}

std::array<TermGlyph, 256> GlyphsFor(Charset kind, const std::string& codeset) {
  std::array<TermGlyph, 256> g;
  if (kind == Charset::Utf8) {
    for (int b = 0; b < 256; ++b) AppendUtf8(g[static_cast<size_t>(b)].bytes, static_cast<uint8_t>(b));
    return g;
  }
  if (kind == Charset::Cp437) {
    // A CP437 terminal takes bytes 0-31 and 127 as controls, so their glyphs
    // get the nearest printable stand-in.
    static constexpr uint8_t kRawControlGlyph[32] = {
        ' ', 'o', 'o', '*', '*', '*', '*', 0xF9, 0xDB, 'o', 0xDB, 'o', 'o', 'd', 'd', '*',
        '>', '<', '|', '!', 'P', 'S', 0xDC, '|', '^', 'v', '>', '<', 0xC0, '-', '^', 'v',
    };
    for (int b = 0; b < 256; ++b)
      g[static_cast<size_t>(b)].bytes = std::string(
          1, static_cast<char>(b < 32 ? kRawControlGlyph[b] : b == 127 ? '^' : static_cast<uint8_t>(b)));
    return g;
  }
  Converter to(codeset.c_str(), "UTF-32LE");
  for (int b = 0; b < 256; ++b) {
    TermGlyph& t = g[static_cast<size_t>(b)];
    const char32_t u = kCp437ToUnicode[static_cast<size_t>(b)];
    if (u >= 0x20 && u < 0x7F) {
      t.bytes = std::string(1, static_cast<char>(u));
      continue;
    }
    // The set's own character, where it has one that is not a control.
    if (to.ok()) {
      if (auto s = to.Convert(Utf32(u)); s && s->size() == 1) {
        unsigned char c = static_cast<unsigned char>((*s)[0]);
        if (c >= 0xA0) {
          t.bytes = *s;
          continue;
        }
      }
    }
    if (char d = DecGraphic(u)) {
      t.bytes = std::string(1, d);
      t.lineDrawing = true;
      continue;
    }
    t.bytes = std::string(1, kStandIn[b]);
  }
  return g;
}

std::array<uint8_t, 128> TypedHighBytes(const std::string& codeset) {
  std::array<uint8_t, 128> high{};
  Converter from("UTF-32LE", codeset.c_str());
  if (!from.ok()) return high;
  for (int b = 128; b < 256; ++b) {
    auto s = from.Convert(std::string(1, static_cast<char>(b)));
    if (!s || s->size() != 4) continue;
    char32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>((*s)[static_cast<size_t>(i)]);
    int cp = u >= 0xA0 ? UnicodeToCp437(u) : -1;
    if (cp >= 128) high[static_cast<size_t>(b - 128)] = static_cast<uint8_t>(cp);
  }
  return high;
}

}  // namespace tarn
