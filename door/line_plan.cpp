#include "door/line_plan.h"

#include "dropfiles/drop_files.h"

namespace knbox {

std::optional<InheritedLinePlan> InheritedLineOf(const CallerRecord& caller, std::optional<int> handle_option,
                                                 bool stdio) {
  if (handle_option) return InheritedLinePlan{*handle_option, InheritedLine::kTelnetSocket};
  // A BBS that relays the caller through standard input and output may
  // still leave its own socket open to the door: that one stays the BBS's.
  if (stdio) return std::nullopt;
  const DropFileLine said = LineOfDropFile(caller);
  if (said.kind == DropFileLine::Kind::kSocket) return InheritedLinePlan{said.fd, InheritedLine::kTelnetSocket};
  if (said.kind == DropFileLine::Kind::kSerial) return InheritedLinePlan{said.fd, InheritedLine::kSerialDevice};
  return std::nullopt;
}

void TakeLineFromCommandLine(CallerRecord& c, bool fossil, bool handle) {
  if (!(fossil || handle) || LineOfDropFile(c).kind != DropFileLine::Kind::kLocal) return;
  c.ComPort = 1;
  // The speed the drop file wrote (DOOR32.SYS line 3), else what carries the caller.
  const bool rate_given = !c.LockedRate.empty() && c.LockedRate != "LOCAL";
  c.BaudRate = rate_given ? c.LockedRate : handle ? "SOCKET" : "STDIO";
}

}  // namespace knbox
