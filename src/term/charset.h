#pragma once
// The terminal's character set: how each CP437 glyph is shown on it and what
// a typed byte above 127 stands for. UTF-8 where nothing says otherwise (the
// C and POSIX locales say nothing: over ssh the locale was often not passed
// on, and the terminal is UTF-8); raw CP437 bytes for CP437 terminals; any
// other set by its name (iconv's), for a Latin-1 PuTTY profile and the like:
// what the set holds is sent in it, line drawing goes through the terminal's
// own DEC Special Graphics set (ESC ( 0), the rest is an ASCII stand-in.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarn {

enum class Charset { Utf8, Cp437, Other };

struct CharsetChoice {
  Charset kind = Charset::Utf8;
  std::string codeset;  // iconv's name, for Other
  // Not empty when TARNVIK_CHARSET names a set that cannot be used, and why.
  std::string refusal;
};

// TARNVIK_CHARSET when set (utf-8, cp437, or a set iconv knows that keeps
// ASCII as it is), else the locale's codeset (LocaleCodeset).
CharsetChoice ChooseCharset(const std::optional<std::string>& setting, const std::string& localeCodeset);

// The codeset the locale names for LC_CTYPE (LC_ALL, LC_CTYPE, LANG), read
// without changing this process's locale. A locale that is not installed
// still names its set (en_US.ISO-8859-1); empty when it names none.
std::string LocaleCodeset();

// A glyph as the terminal is sent it; lineDrawing: a byte of the DEC Special
// Graphics set, to be sent while that set is shifted in.
struct TermGlyph {
  std::string bytes;
  bool lineDrawing = false;
};
std::array<TermGlyph, 256> GlyphsFor(Charset kind, const std::string& codeset);

// What each byte 128-255 typed on a terminal of that single-byte set is in
// CP437; 0 where CP437 has no such character.
std::array<uint8_t, 128> TypedHighBytes(const std::string& codeset);

}  // namespace tarn
