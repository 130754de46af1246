#pragma once
// A file problem told to the sysop: row 24 (rows 23 and 24 for a longer
// text) in white on red, or reverse without colour; a beep; then up to three
// seconds, which a key ends (the key is taken).
#include <string>
#include <string_view>

namespace tarn {

struct ConfigRead;
struct ConfigSave;
struct Pc;
struct Sound;

// `path`, a part of the text that names a file, is never broken across the rows.
// The beep sounds unless SoundOff.
void ShowFileMessage(Pc& pc, const Sound& sound, std::string_view text, std::string_view path = {});
// The message's rows alone: no beep, no pause.
void DrawFileMessage(Pc& pc, std::string_view text, std::string_view path = {});
// A message that must be read: shown with a beep until a key (taken) or,
// with a mouse, a click; then rows 23 and 24 are as they were before.
void HoldFileMessage(Pc& pc, const Sound& sound, std::string_view text, std::string_view path = {});

// How the screens tell a read of TARNVIK.INI: each note as a file message;
// with no file to go on with, the reason alone on the screen and the end of
// the program.
void ShowReadResult(Pc& pc, const Sound& sound, const ConfigRead& read);
// How the screens tell a save: a failure held until a key (HoldFileMessage),
// so the screen that asked can stay open for the sysop to fix the cause and
// try again; what a save has to say besides, as a file message. Returns
// whether it saved.
bool ShowSaveResult(Pc& pc, const Sound& sound, const ConfigSave& save);

// Plain words for a DOS error number of the file services.
const char* DosErrorText(int error);
// "C:\TARNVIK\TARNVIK.DAT cannot be read (read fault)".
std::string CannotRead(const std::string& path, int error);

}  // namespace tarn
