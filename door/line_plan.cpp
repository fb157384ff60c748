#include "door/line_plan.h"

namespace knbox {

std::optional<InheritedLinePlan> InheritedLineOf(const CallerRecord& caller, std::optional<int> handle_option,
                                                 bool stdio) {
  if (handle_option) return InheritedLinePlan{*handle_option, InheritedLine::kTelnetSocket};
  // A BBS that relays the caller through standard input and output may
  // still leave its own socket open to the door: that one stays the BBS's.
  if (stdio || caller.DropFileType != kDoor32Sys || caller.Door32CommType == kDoor32Local) return std::nullopt;
  // Comm types beyond the three named are taken for telnet, the kind every
  // BBS of today writes.
  const InheritedLine kind =
      caller.Door32CommType == kDoor32Serial ? InheritedLine::kSerialDevice : InheritedLine::kTelnetSocket;
  return InheritedLinePlan{static_cast<int>(caller.Door32CommHandle), kind};
}

void TakeLineFromCommandLine(CallerRecord& c, bool fossil, bool handle) {
  if (!(fossil || handle) || c.DropFileType != kDoor32Sys || c.Door32CommType != kDoor32Local) return;
  c.ComPort = 1;
  c.BaudRate = c.LockedRate;
}

}  // namespace knbox
