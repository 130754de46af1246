#pragma once
// A file problem told to the sysop: row 24 (rows 23 and 24 for a longer
// text) in white on red, or reverse without colour; a beep; then up to three
// seconds, which a key ends (the key is taken).
#include <string_view>

namespace tarn {

struct Pc;
struct Sound;

// `path`, a part of the text that names a file, is never broken across the rows.
// The beep sounds unless SoundOff.
void ShowFileMessage(Pc& pc, const Sound& sound, std::string_view text, std::string_view path = {});
// The message's rows alone: no beep, no pause.
void DrawFileMessage(Pc& pc, std::string_view text, std::string_view path = {});

// Plain words for a DOS error number of the file services.
const char* DosErrorText(int error);

}  // namespace tarn
