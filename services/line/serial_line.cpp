#include "services/line/serial_line.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "services/environment.h"
#include "services/file_descriptor.h"
#include "services/line/descriptor_kind.h"
#include "services/line/line_connection.h"
#include "services/line/telnet_line.h"
#include "services/line/terminal_mode.h"
#include "services/signals.h"

namespace knbox {
namespace {

// Output collects up to this much before it goes out unasked; a text
// this long goes out as it is.
constexpr size_t kOutputBlockSize = 65536;
// The longest the last words are waited for at the end of a call.
constexpr int64_t kDrainLimitMs = 1500;

bool Usable(int fd, int unwanted_access) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != unwanted_access;
}

bool SameFile(int a, int b) {
  struct stat sa {
  }, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Empty when in_fd and out_fd can be the caller's connection, else what
// they are instead.
std::string WhyNoConnection(int in_fd, int out_fd) {
  const DescriptorKind in = DescriptorKindOf(in_fd), out = DescriptorKindOf(out_fd);
  if (!CanCarryACaller(in)) return "standard input is " + DescriptorKindName(in);
  if (!CanCarryACaller(out)) return "standard output is " + DescriptorKindName(out);
  if (!Usable(in_fd, O_WRONLY)) return "standard input is open for writing only";
  if (!Usable(out_fd, O_RDONLY)) return "standard output is open for reading only";
  return "";
}

bool HasModemLines(int fd) {
  int lines = 0;
  return ioctl(fd, TIOCMGET, &lines) == 0;
}

class SerialKit : public SerialLine {
 public:
  SerialKit(int fossil_in, int fossil_out) : fossil_in_(fossil_in), fossil_out_(fossil_out) {}
  ~SerialKit() override { CommClose(); }

  void CommOpen(int port, uint16_t& status, bool fossil) override {
    CommClose();
    event_ = false;
    open_failure_ = {};
    if (port <= 0) return;
    if (fossil) {
      OpenDescriptors(fossil_in_, fossil_out_, status);
    } else {
      OpenDevice(port);
    }
  }

  bool CommOpenInherited(int fd, InheritedLine kind) override {
    CommClose();
    event_ = false;
    if (!CanCarry(DescriptorKindOf(fd), kind)) return false;
    Borrow(fd);
    if (kind == InheritedLine::kTelnetSocket) {
      SendWithoutDelay(fd);
      // The same socket opened again (after the idle line reset) keeps its
      // telnet state, so the negotiation is neither repeated nor cut short.
      const bool fresh = !telnet_ || telnet_fd_ != fd;
      if (fresh) {
        telnet_ = std::make_unique<TelnetCodec>();
        telnet_fd_ = fd;
      }
      connection_ = std::make_unique<TelnetConnection>(fd, *telnet_, fresh);
    } else {
      KeepMode(fd, FlowControl::kHardwareAndXonXoff);
      connection_ = std::make_unique<LineConnection>(fd, fd, HasModemLines(fd));
    }
    return true;
  }

  void CommClose() override {
    if (!connection_) return;
    CommFlush();
    connection_.reset();
    for (auto [fd, value] : saved_nodelay_) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
    saved_nodelay_.clear();
    for (auto it = saved_modes_.rbegin(); it != saved_modes_.rend(); ++it) RestoreMode(it->first, it->second);
    for (auto it = saved_flags_.rbegin(); it != saved_flags_.rend(); ++it) fcntl(it->first, F_SETFL, it->second);
    saved_modes_.clear();
    saved_flags_.clear();
    device_.Close();
  }

  void CommPurgeInput() override {
    if (connection_) connection_->Purge();
  }

  // Bytes already taken in are counted without a look at the line.
  int CommBytesWaiting() override {
    if (!connection_) return 0;
    size_t waiting = connection_->Fill();
    if (connection_->KnownGone() || (waiting == 0 && connection_->CarrierGone())) {
      event_ = true;
      return 0;
    }
    return waiting > INT_MAX ? INT_MAX : static_cast<int>(waiting);
  }

  int CommReadByte() override { return connection_ ? connection_->ReadByte() : 0; }
  std::string_view CommPeekWaiting() override { return connection_ ? connection_->Peek() : std::string_view(); }
  void CommSkipWaiting(size_t count) override {
    if (connection_) connection_->Skip(count);
  }

  bool CommCarrierLost() override { return connection_ && connection_->CarrierGone(); }

  void CommSetDtr(bool raised) override {
    if (!connection_) return;
    CommFlush();
    connection_->SetDtr(raised);
  }

  // A line already found dead takes nothing more; otherwise the bytes wait
  // for CommFlush, and the loss is found then.
  void CommSendText(std::string_view bytes) override {
    if (!connection_) return;
    if (connection_->KnownGone()) {
      event_ = true;
      return;
    }
    if (unsent_.size() + bytes.size() > kOutputBlockSize) SendCollected(Following::kMore);
    if (bytes.size() >= kOutputBlockSize) {
      Deliver(bytes, Following::kMore);
    } else {
      unsent_.append(bytes);
    }
  }

  void CommDrain() override {
    CommFlush();
    if (connection_ && !event_) connection_->Drain(kDrainLimitMs);
  }

  void CommFlush() override { SendCollected(Following::kNothing); }

  bool IsOpen() const override { return connection_ != nullptr; }
  LineOpenFailure LastOpenFailure() const override { return open_failure_; }
  bool CarrierLostEventRaised() const override { return event_ || HangupSignalled(); }
  int PollFd() const override { return connection_ ? connection_->InFd() : -1; }
  CallerTerminal Terminal() const override { return telnet_ ? telnet_->Terminal() : CallerTerminal{}; }

 private:
  // A block sent while the door has more to send at once waits for the
  // line from the start; the flush before the door waits tries first.
  enum class Following { kNothing, kMore };

  void SendCollected(Following following) {
    if (unsent_.empty()) return;
    if (connection_) Deliver(unsent_, following);
    unsent_.clear();
  }

  // What a dead line would have taken is lost with it.
  void Deliver(std::string_view bytes, Following following) {
    const bool sent = following == Following::kMore ? connection_->SendInBurst(bytes) : connection_->Send(bytes);
    if (!sent) event_ = true;
  }

  // A TCP socket sends each flush at once instead of holding a short one
  // back for the Nagle delay; the BBS gets its own setting back at close.
  void SendWithoutDelay(int fd) {
    int value = 0;
    socklen_t length = sizeof value;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) != 0) return;
    const int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) saved_nodelay_.emplace_back(fd, value);
  }

  // The BBS's connection: a socket, a pipe pair or a terminal. It stays
  // open when the door is done with it. A file or /dev/null in its place
  // would end the call as a lost carrier at its first read: it is refused
  // and named.
  void OpenDescriptors(int in_fd, int out_fd, uint16_t& status) {
    const std::string why = WhyNoConnection(in_fd, out_fd);
    status = why.empty() ? kFossilSignature : 0;
    if (!why.empty()) {
      open_failure_ = {"standard input and output", why};
      return;
    }
    Borrow(in_fd);
    Borrow(out_fd);
    if (IsSocket(out_fd)) SendWithoutDelay(out_fd);
    KeepMode(in_fd, FlowControl::kNone);
    if (!SameFile(in_fd, out_fd)) KeepMode(out_fd, FlowControl::kNone);
    connection_ = std::make_unique<LineConnection>(in_fd, out_fd, false);
  }

  // A descriptor of the BBS's: kept from any shell the sysop starts, read
  // without blocking, and given back with its own flags at close.
  void Borrow(int fd) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    int flags = fcntl(fd, F_GETFL);
    saved_flags_.emplace_back(fd, flags);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }

  // A device that cannot be opened leaves the line closed, and says why.
  void OpenDevice(int port) {
    const std::string path = SerialDevicePath(port);
    device_ = FileDescriptor(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    const int fd = device_.Get();
    if (fd < 0) {
      open_failure_ = {path, std::strerror(errno)};
      return;
    }
    KeepMode(fd, FlowControl::kHardwareAndXonXoff);
    connection_ = std::make_unique<LineConnection>(fd, fd, HasModemLines(fd));
  }

  void KeepMode(int fd, FlowControl flow) {
    if (auto saved = EnterRawMode(fd, flow)) saved_modes_.emplace_back(fd, *saved);
  }

  int fossil_in_;
  int fossil_out_;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<TelnetCodec> telnet_;
  int telnet_fd_ = -1;
  // The serial device the kit opened itself; other descriptors are the BBS's.
  FileDescriptor device_;
  std::vector<std::pair<int, termios>> saved_modes_;
  std::vector<std::pair<int, int>> saved_flags_;
  std::vector<std::pair<int, int>> saved_nodelay_;
  std::string unsent_;
  bool event_ = false;
  LineOpenFailure open_failure_;
};

}  // namespace

bool CanCarry(DescriptorKind kind, InheritedLine line) {
  if (line == InheritedLine::kSerialDevice) {
    return kind == DescriptorKind::kTerminal || kind == DescriptorKind::kPseudoTerminal;
  }
  return kind == DescriptorKind::kTcpSocket || kind == DescriptorKind::kUnixSocket ||
         kind == DescriptorKind::kOtherSocket;
}

std::string SerialDevicePath(int port) {
  std::string named = GetEnv(("COM" + std::to_string(port)).c_str());
  return named.empty() ? "/dev/ttyS" + std::to_string(port - 1) : named;
}

int WhyNoSerialDevice(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return errno;
  return access(path.c_str(), R_OK | W_OK) == 0 ? 0 : errno;
}

std::unique_ptr<SerialLine> MakeSerialLine(int fossil_in, int fossil_out) {
  return std::make_unique<SerialKit>(fossil_in, fossil_out);
}

}  // namespace knbox
