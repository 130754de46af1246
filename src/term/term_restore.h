#pragma once
// Giving the terminal back on every way out. One process has one terminal, so
// this keeps process-wide state: the signal handlers must reach it.
//
// Armed while the full screen is up. RestoreTerminal() runs once per arming,
// from the normal end, from exit(), or from a signal handler: it sends the
// restore sequence (mouse off, keypad, cursor, colours, normal screen), drains
// what the terminal still sends (mouse reports, keys) so nothing leaks into
// the shell, puts the saved termios back and returns stderr to the terminal.
// Only async-signal-safe calls are used.
#include <termios.h>

#include <string_view>

namespace tarn::term {

// The terminal is read from inFd and written to outFd (the same /dev/tty, or
// standard input and output).
void ArmRestore(int inFd, int outFd, const termios& saved, std::string_view sequence, int savedStderr);
// Idempotent; drain waits (briefly) for the terminal to answer a device
// attributes query, so everything sent before it is read and dropped.
void RestoreTerminal(bool drain);
bool RestoreArmed();

// SIGTERM, SIGHUP, SIGINT, SIGQUIT: restore, then die of the signal. Crash
// signals: restore, then the previous action (a core dump, a sanitizer's
// report). SIGTSTP: restore, stop, and ask for the screen back on resume.
// An inherited SIG_IGN for SIGHUP is kept (nohup's promise); the host then
// notices the lost terminal by reading it.
void InstallSignalHandlers();
bool HangupIgnored();
void RemoveSignalHandlers();
// While another program runs in the foreground: its Ctrl+C is not ours.
void IgnoreInterrupts(bool ignore);

// Set by SIGWINCH and SIGCONT; each call takes the flag.
bool TakeResize();
bool TakeResume();

}  // namespace tarn::term
