// What an open descriptor is, in the words a sysop needs when a BBS hands
// the door the wrong thing: a terminal (a pseudo-terminal or a serial
// device), a TCP or Unix socket, a pipe, a regular file, /dev/null, or
// nothing at all; and whether a caller can be reached on it.
#pragma once

#include <optional>
#include <string>

namespace knbox {

enum class DescriptorKind {
  kNotOpen,
  kPseudoTerminal,
  kTerminal,  // a terminal that is no pseudo-terminal: a serial device, a console
  kTcpSocket,
  kUnixSocket,
  kOtherSocket,
  kPipe,
  kRegularFile,
  kNullDevice,
  kOtherDevice,
  kDirectory,
};

DescriptorKind DescriptorKindOf(int fd);

// "a pseudo-terminal", "a TCP socket", "/dev/null", "not open", ...
std::string DescriptorKindName(DescriptorKind kind);

// A caller's connection can be a terminal, a socket or a pipe; never a
// file, a device that is no terminal, or nothing.
bool CanCarryACaller(DescriptorKind kind);

// True when standard input is the terminal of a session that this program
// does not lead: a person typed the command in a shell. A BBS starts its
// doors with their own session (or with no terminal at all).
bool StartedAtATerminal();

// The bytes written to fd that its other end has not taken yet (a socket's
// send queue, a pipe's unread bytes, a serial device's output queue);
// nothing when the kernel cannot tell, as for a pseudo-terminal, whose
// other side's unread bytes are not seen from this side.
std::optional<int> OutputStillQueued(int fd);

}  // namespace knbox
