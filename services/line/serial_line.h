// The serial kit: the caller's line. Three Linux backends share this
// interface: a serial device through termios (port n is /dev/ttyS<n-1>, or
// the device named by COM<n>); in FOSSIL mode, the connection the BBS hands
// over on standard input and output; and a descriptor the BBS leaves open
// to the door, a telnet socket or a serial device. Descriptors are
// close-on-exec.
//
// CarrierLostEvent is a flag the kit raises when it finds the carrier gone
// while sending or counting waiting bytes (and on SIGHUP or SIGTERM); the
// framework delivers it at its next step boundary, never inside a kit call.
// Received bytes are read in blocks and counted without a system call while
// any are waiting; the carrier is looked at when none are. A TCP socket is
// set to send without the Nagle delay while the door has it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/line/descriptor_kind.h"
#include "services/terminal_charset.h"

namespace knbox {

constexpr uint16_t kFossilSignature = 0x1954;

// What an inherited descriptor carries.
enum class InheritedLine { kTelnetSocket, kSerialDevice };

// Whether a descriptor of this kind can be taken over as the line the BBS
// says it left open: a socket for telnet, a terminal for a serial device.
bool CanCarry(DescriptorKind kind, InheritedLine line);

// Why the last open left the line closed: the device and the system's words.
struct LineOpenFailure {
  std::string device;
  std::string reason;
};

// What the caller's client has said of its terminal in the line's own
// protocol (telnet's NAWS and CHARSET); 0 and nothing for what it has not.
struct CallerTerminal {
  int columns = 0;
  int rows = 0;
  std::optional<Charset> charset;
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Opens port (1 to 15) keeping the line settings the BBS left, flow control
  // RTS/CTS and XON/XOFF. fossil: use standard input and output; status
  // receives 0x1954 when that connection is usable. Port 0 opens nothing.
  // Without FOSSIL a device that cannot be opened leaves the line closed.
  virtual void CommOpen(int port, uint16_t& status, bool fossil) = 0;
  // Takes over the caller's connection on a descriptor the BBS left open:
  // a socket spoken to in telnet (binary both ways), or a serial device
  // handled as a port is. False, with the line closed, when fd is not open
  // or not of that kind. The descriptor stays open after CommClose.
  virtual bool CommOpenInherited(int fd, InheritedLine kind) = 0;
  // Restores the settings saved at open and releases the line.
  virtual void CommClose() = 0;
  virtual void CommPurgeInput() = 0;
  // Nonzero when a byte can be read; 0 (and the event) when the carrier is gone.
  virtual int CommBytesWaiting() = 0;
  // The next byte, or 0 at once when none is waiting.
  virtual int CommReadByte() = 0;
  // The bytes CommBytesWaiting counted that are still unread, in order,
  // without taking them or looking at the line; a burst is scanned in one
  // go instead of one call a byte.
  virtual std::string_view CommPeekWaiting() = 0;
  // Takes count of those bytes (at most all), as count CommReadByte calls would.
  virtual void CommSkipWaiting(size_t count) = 0;
  // Nonzero when the carrier is gone; 0 when no line is open.
  virtual bool CommCarrierLost() = 0;
  virtual void CommSetDtr(bool raised) = 0;
  // Sends the bytes in order: they collect in the kit and go out at the
  // next CommFlush (or once a large block has collected, waiting for the
  // line while it is busy). A line already found dead takes nothing and
  // raises the event.
  virtual void CommSendText(std::string_view bytes) = 0;
  // Sends what has collected, in as few writes as the line takes, waiting
  // while it is busy (a hang-up, a hang-up signal or a line that takes
  // nothing for a minute end the wait); raises the event when the carrier
  // is gone (the bytes are lost with the line). CommClose and a DTR change
  // flush first.
  virtual void CommFlush() = 0;
  // Flushes, then waits a moment (a second or two at most) until the bytes
  // have left for the caller: some BBSes stop reading the door's line the
  // moment it exits, and the last words would be lost.
  virtual void CommDrain() = 0;

  virtual bool IsOpen() const = 0;
  // Empty unless the last CommOpen found its device, or in FOSSIL mode
  // standard input and output, unusable.
  virtual LineOpenFailure LastOpenFailure() const { return {}; }
  virtual bool CarrierLostEventRaised() const = 0;
  // Descriptor to wait on for input; -1 when none.
  virtual int PollFd() const = 0;
  // Only a telnet socket's client says anything.
  virtual CallerTerminal Terminal() const { return {}; }
};

// The device of serial port n: the one the environment variable COM<n>
// names, else /dev/ttyS<n-1>.
std::string SerialDevicePath(int port);
// 0 when the device is there and may be opened for reading and writing by
// this user, else the errno that says why not; nothing is opened.
int WhyNoSerialDevice(const std::string& path);

// FOSSIL mode takes the connection on fossil_in and fossil_out (for the
// program, standard input and output, where the BBS leaves its connection);
// they stay open after CommClose, their owner closes them.
std::unique_ptr<SerialLine> MakeSerialLine(int fossil_in = STDIN_FILENO, int fossil_out = STDOUT_FILENO);

}  // namespace knbox
