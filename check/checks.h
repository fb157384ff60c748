// The judgements of `knbox --check`: each a function of the facts only
// (facts.h), so every verdict and every piece of advice is tested over
// facts a test writes down. They cover the configuration and drop files
// (what was read, from where, and what BBSes are known to write wrong),
// the line, the play directory and the storage it sits on, the console,
// and the settings in force.
#pragma once

#include <string>

#include "check/facts.h"
#include "check/findings.h"

namespace knbox {

Findings CheckCallFiles(const CallFacts& call);
// What the door will make of the minutes the drop file gives.
Findings CheckTimeLeft(const CallFacts& call);
Findings CheckLine(const CallFacts& call, const LineFacts& line);
Findings CheckPlayDirectory(const PlayDirFacts& dir);
Findings CheckStorage(const PlayDirFacts& dir);
// program: the name to attach with; node: the call's.
Findings CheckConsole(const ConsoleFacts& console, const std::string& program, int node, const std::string& folder);
Findings CheckSettings(const CallFacts& call);

}  // namespace knbox
