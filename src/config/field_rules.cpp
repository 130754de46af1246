/*
 * Turns each typed key into the byte a field would keep, with StoredKey as the one rule that both
 * the check of a value and the conversion of one go through.
 */
#include "config/field_rules.h"

namespace tarn {

bool StoresLowerCase(const FieldRule& rule) {
  return rule.letters == CaseRule::Unchanged || rule.letters == CaseRule::KeepCase;
}

int StoredKey(const FieldRule& rule, int ascii) {
  bool taken = false;
  switch (rule.chars) {
    case FieldChars::Typed: taken = ascii >= 32 && ascii <= 126; break;
    case FieldChars::MenuLetter: taken = (ascii >= '1' && ascii <= '9') || (ascii >= 65 && ascii <= 122); break;
    case FieldChars::DriveLetter: taken = ascii >= 65 && ascii <= 122; break;
    case FieldChars::Listed:
    case FieldChars::Read: break;
  }
  if (!taken) return -1;
  // Menu and drive letters fold whatever the case rule says; a Typed field folds unless
  // StoresLowerCase, so 'a' (97) becomes 65 under Upper and stays 97 under KeepCase.
  const bool fold = rule.chars != FieldChars::Typed || !StoresLowerCase(rule);
  return fold && ascii >= 'a' && ascii <= 'z' ? ascii - 32 : ascii;
}

bool StoresChar(const FieldRule& rule, unsigned char c) {
  // A value is one line of the file: a list or a disc may give any other byte.
  if (rule.chars == FieldChars::Listed || rule.chars == FieldChars::Read) return c != '\r' && c != '\n';
  // In a folding field 'a' maps to 'A' and so fails; a refused byte maps to -1, which no unsigned
  // char equals.
  return StoredKey(rule, c) == c;
}

std::string StoredText(const FieldRule& rule, std::string_view typed) {
  std::string out(typed);
  for (char& c : out)
    if (int k = StoredKey(rule, static_cast<unsigned char>(c)); k >= 0) c = static_cast<char>(k);
  return out;
}

}  // namespace tarn
