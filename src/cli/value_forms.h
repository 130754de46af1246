#pragma once
// The forms the doors read and the screens enforce (the value lists are the
// screens' own tables, the letters and widths the fields' rules), in one
// place for --check and --import. Each returns an empty text when the value
// is fine, else what is wrong with it, quoting the value ("7 is not 1-4").
#include <string>
#include <string_view>

namespace tarn {

struct FieldRule;

std::string ComPortForm(std::string_view v);     // "1" to "4"
std::string IrqForm(std::string_view v);         // "1" to "15"
std::string BaseForm(std::string_view v);        // four hexadecimal digits
std::string BaudForm(std::string_view v);        // one of the node screen's rates
std::string LockForm(std::string_view v);        // "NO LOCK" or "LOCKED"
std::string BbsTypeForm(std::string_view v);     // one of the nine codes
std::string DropFileForm(std::string_view v);    // names a supported drop file
std::string MenuLetterForm(std::string_view v);  // empty, or 1-9, A-Z or [\]^_`
std::string LevelForm(std::string_view v);       // a whole number
std::string DriveForm(std::string_view v);       // A-Z or [\]^_`, or OFFLINE
std::string DiskTypeForm(std::string_view v);    // A-F or W
// A text without control characters (0-31 and 127): none is typed on a
// screen, ESC reaches the doors' callers and Ctrl-Z ends a DOS text file.
std::string ControlForm(std::string_view v);
// How a control character is named: "ESC (27)", "Ctrl-Z (26)", "TAB (9)".
std::string ControlName(unsigned char c);
// A text of at most `limit` characters.
std::string LengthForm(std::string_view v, size_t limit);
// A text no longer than the field's rule lets its editor take.
std::string WidthForm(const FieldRule& rule, std::string_view v);

}  // namespace tarn
