#pragma once
// The script language of DOSPROBE.COM (tests/probe/dosprobe.asm) run on
// TARNSET's own file services, so that the two outputs compare line by
// line: what DOS programs see under DOSBox, and what TARNSET sees.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tarn {
class DosFs;
}

namespace tarn::test {

// Runs `script` on `fs`; `env` answers the V command. The output is the
// probe's, CR LF line ends included.
std::string RunDosScript(DosFs& fs, const std::string& script,
                         const std::function<std::optional<std::string>(const std::string&)>& env);

// The output cut at its "# " lines: case name -> that case's lines.
std::map<std::string, std::string> ScriptCases(const std::string& output);

}  // namespace tarn::test
