// The start-up rules that are pure functions of what start-up has read
// (Door::DoorStartup and Door::OpenLine apply them): which descriptor, if
// any, the BBS says holds the caller's connection. -H names a telnet
// socket; a DOOR32.SYS names a socket (comm type 2) or a serial device
// (comm type 1) by its comm handle, unless /FD says the connection is
// standard input and output.
#pragma once

#include <optional>

#include "dropfiles/caller_record.h"
#include "services/serial_line.h"

namespace knbox {

struct InheritedLinePlan {
  int fd;
  InheritedLine kind;
};

// handle_option: the descriptor -H gave, which wins over everything else;
// stdio: the call's line is standard input and output (/FD).
std::optional<InheritedLinePlan> InheritedLineOf(const CallerRecord& caller,
                                                 std::optional<int> handle_option, bool stdio);

}  // namespace knbox
