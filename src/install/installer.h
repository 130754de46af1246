#pragma once
// The first run: without the TARNVIK variable, AUTOEXEC.BAT of the drive the
// user names gets a SET TARNVIK= line and the program directory in its PATH;
// under TARNVIK_DRIVES the [autoexec] section DOSBox runs gets them.

namespace tarn {

struct Pc;

// Returns only when TARNVIK is set and not empty. Otherwise it changes
// AUTOEXEC.BAT or the DOSBox configuration (or leaves it, when it already
// sets TARNVIK), asks for a reboot (a restart of DOSBox) and ends the
// program; QUIT at a prompt ends it as well.
void InstallIntoAutoexec(Pc& pc);

}  // namespace tarn
