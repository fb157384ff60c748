#include "door/inherited_line.h"

#include "dropfiles/drop_files.h"

namespace knbox {
namespace {

constexpr int16_t kLocalComm = 0;
constexpr int16_t kSerialComm = 1;

}  // namespace

std::optional<InheritedLinePlan> InheritedLineOf(const CallerRecord& caller,
                                                 std::optional<int> handle_option, bool stdio) {
  if (handle_option) return InheritedLinePlan{*handle_option, InheritedLine::kTelnetSocket};
  // A BBS that relays the caller through standard input and output may
  // still leave its own socket open to the door: that one stays the BBS's.
  if (stdio || caller.DropFileType != kDoor32Sys || caller.Door32CommType == kLocalComm) return std::nullopt;
  // Comm types beyond the three named are taken for telnet, the kind every
  // BBS of today writes.
  const InheritedLine kind =
      caller.Door32CommType == kSerialComm ? InheritedLine::kSerialDevice : InheritedLine::kTelnetSocket;
  return InheritedLinePlan{static_cast<int>(caller.Door32CommHandle), kind};
}

}  // namespace knbox
