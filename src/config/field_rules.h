#pragma once
// What a value the screens store can hold: how many characters its field
// takes, which characters and in which case. The key tables of
// config_keys.h give every field its rule; the screens edit by it and the
// command-line verbs check by it.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// The characters a field stores.
enum class FieldChars : uint8_t {
  Typed,        // what the field editor takes: codes 32-126
  MenuLetter,   // one key: 1-9 or a code 65-122, a-z stored as A-Z (1-9, A-Z, [\]^_`)
  DriveLetter,  // one key: a code 65-122, a-z stored as A-Z (A-Z, [\]^_`)
  Listed,       // stepped through the screen's own list of values
  Read,         // not typed: the disc's label, as the drive gives it
};

// How the field editor's upper-case conversion stands for a field's edit.
enum class CaseRule : uint8_t {
  Unchanged,       // whatever the last field left
  KeepCase,        // switched off before the edit and left off
  Upper,           // switched on before the edit and left on
  UpperForEdit,    // switched on for the edit, off afterwards
  UpperAfterEdit,  // left as it stands; the accepted value is stored in capitals
};

struct FieldRule {
  int width;  // the most characters the field's editor takes; 0 where nothing is typed
  FieldChars chars;
  CaseRule letters;
};

// Whether the field can store a-z: its letters are kept as typed, or left
// to a conversion the last field may have switched off.
bool StoresLowerCase(const FieldRule& rule);
// The character a key typed into the field leaves in the value, or -1 when
// the field takes no such key. A field whose conversion is Unchanged keeps
// the key as typed.
int StoredKey(const FieldRule& rule, int ascii);
// Whether the value can hold the byte as a screen stores it. Listed and read
// values may hold any byte but a line end.
bool StoresChar(const FieldRule& rule, unsigned char c);
// The value as the field's editor stores these characters typed: a-z in
// capitals where the field folds them; every other byte as it is, for the
// caller to judge by StoresChar.
std::string StoredText(const FieldRule& rule, std::string_view typed);

}  // namespace tarn
