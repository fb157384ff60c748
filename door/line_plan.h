// Which line a call is played on, as its drop file and its command line
// say: a descriptor the BBS left open (-H, or DOOR32.SYS's comm handle),
// standard input and output (/FD), or the serial port the drop file
// names; and the rule that the sysop's /FD or -H makes a DOOR32.SYS that
// says local a remote call.
#pragma once

#include <optional>

#include "dropfiles/caller_record.h"
#include "services/line/serial_line.h"

namespace knbox {

struct InheritedLinePlan {
  int fd;
  InheritedLine kind;
};

// Which descriptor, if any, the BBS says holds the caller's connection. -H
// (handle_option) names a telnet socket and wins over everything else; a
// DOOR32.SYS names a socket (comm type 2) or a serial device (comm type 1)
// (or a BBSDEV.DRP) by its descriptor, unless /FD (stdio) says the
// connection is standard input and output. A descriptor that is not open
// leaves the caller on standard input and output.
std::optional<InheritedLinePlan> InheritedLineOf(const CallerRecord& caller, std::optional<int> handle_option,
                                                 bool stdio);

// /FD (fossil) and -H (handle) name the caller's line, and the command
// line wins: a drop file that says local (WWIV on Linux writes DOOR32.SYS
// with comm type 0 for every caller) is a remote call on those descriptors
// all the same, at the speed the drop file wrote where it wrote one.
void TakeLineFromCommandLine(CallerRecord& caller, bool fossil, bool handle);

}  // namespace knbox
