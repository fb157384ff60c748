#include "services/line/line_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "services/clock.h"
#include "services/line/descriptor_kind.h"
#include "services/signals.h"

namespace knbox {
namespace {

// As much as one read takes in: more than a pseudo-terminal or a serial
// device holds, a good part of what a socket does.
constexpr size_t kReceiveBlockSize = 16384;
// A caller whose line takes nothing for this long is treated as gone.
constexpr int64_t kSendStallLimitSeconds = 60;
// A wait for room in poll() lasts no longer than the tick that ends it.
constexpr int kSendWaitSliceMs = 1000;
constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;
// While output drains, the queue is looked at this often.
constexpr int kDrainSliceMs = 10;

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// A read or write that failed for another reason than a full or empty
// line or a signal: the line is gone.
bool HardError(ssize_t result) { return result < 0 && !(WouldBlock(errno) || errno == EINTR); }

// The descriptor's writes wait for room while one lives; the kit reads it
// without waiting again after.
class BlockingWrites {
 public:
  explicit BlockingWrites(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, flags_ & ~O_NONBLOCK);
  }
  ~BlockingWrites() {
    if (flags_ >= 0 && (flags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, flags_);
  }
  BlockingWrites(const BlockingWrites&) = delete;
  BlockingWrites& operator=(const BlockingWrites&) = delete;

 private:
  int fd_;
  int flags_;
};

}  // namespace

// The buffer is sized once, so a read fills it without clearing it first.
LineConnection::LineConnection(int in_fd, int out_fd, bool modem_lines)
    : in_fd_(in_fd), out_fd_(out_fd), modem_lines_(modem_lines), buffer_(kReceiveBlockSize, '\0') {}

size_t LineConnection::Fill() {
  if (Waiting() > 0 || gone_) return Waiting();
  next_ = 0;
  ssize_t got = read(in_fd_, buffer_.data(), buffer_.size());
  end_ = got > 0 ? static_cast<size_t>(got) : 0;
  if (got == 0 || HardError(got)) gone_ = true;
  return Waiting();
}

int LineConnection::ReadByte() {
  if (Waiting() == 0 && Fill() == 0) return 0;
  return static_cast<unsigned char>(buffer_[next_++]);
}

std::string LineConnection::TakeAll() {
  std::string all(Peek());
  next_ = end_ = 0;
  return all;
}

void LineConnection::Purge() {
  tcflush(in_fd_, TCIFLUSH);
  do {
    next_ = end_ = 0;
  } while (Fill() > 0);
}

bool LineConnection::CarrierGone() {
  if (HangupSignalled()) return true;
  if (!gone_ && Waiting() == 0 && (PeerHungUp() || CarrierDetectLow())) gone_ = true;
  return gone_;
}

bool LineConnection::KnownGone() const { return gone_ || HangupSignalled(); }

// A hang-up or error on either descriptor, or a socket the peer shut down.
// (An end of file alone is found by the next read.)
bool LineConnection::PeerHungUp() {
  pollfd fds[2] = {{in_fd_, POLLRDHUP, 0}, {out_fd_, 0, 0}};
  nfds_t count = in_fd_ == out_fd_ ? 1 : 2;
  if (poll(fds, count, 0) <= 0) return false;
  return (fds[0].revents & (kHangUpEvents | POLLRDHUP)) || (count == 2 && (fds[1].revents & kHangUpEvents));
}

bool LineConnection::CarrierDetectLow() {
  if (!modem_lines_) return false;
  int lines = 0;
  if (ioctl(in_fd_, TIOCMGET, &lines) != 0) return true;
  return (lines & TIOCM_CAR) == 0;
}

// What the line takes at once goes in one write, so a screen costs one
// write and no wait; the rest waits for room inside write().
bool LineConnection::Send(std::string_view bytes) {
  if (CarrierGone()) return false;
  ssize_t put = write(out_fd_, bytes.data(), bytes.size());
  if (put == static_cast<ssize_t>(bytes.size())) return true;
  if (HardError(put)) {
    gone_ = true;
    return false;
  }
  if (put > 0) bytes.remove_prefix(static_cast<size_t>(put));
  return WriteWaiting(bytes);
}

bool LineConnection::SendInBurst(std::string_view bytes) {
  if (CarrierGone()) return false;
  return WriteWaiting(bytes);
}

// The write waits for room in the kernel, so a burst goes out in writes as
// large as the line takes while it waits, not in the small pieces a busy
// line has room for at each moment. A tick each second ends the wait (a
// write cut short by one gives the part it made), so the carrier is still
// looked at every second and a line that takes nothing for a minute is
// given up.
bool LineConnection::WriteWaiting(std::string_view bytes) {
  const BlockingWrites blocking(out_fd_);
  const SecondTicks ticks;
  int64_t last_progress = 0;
  while (!bytes.empty()) {
    // A hang-up signal cuts a write short too.
    if (HangupSignalled()) return false;
    ssize_t put = write(out_fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
      last_progress = ticks.Count();
      continue;
    }
    if (HardError(put)) {
      gone_ = true;
      return false;
    }
    // Still non-blocking (a socket with a send time-out, say): wait for room.
    if (put < 0 && WouldBlock(errno) && !WaitWritable()) return false;
    if (CarrierGone()) return false;
    if (ticks.Count() - last_progress >= kSendStallLimitSeconds) {
      gone_ = true;
      return false;
    }
  }
  return true;
}

// Until the next tick at most.
bool LineConnection::WaitWritable() {
  pollfd out{out_fd_, POLLOUT, 0};
  if (poll(&out, 1, kSendWaitSliceMs) > 0 && (out.revents & kHangUpEvents)) {
    gone_ = true;
    return false;
  }
  return true;
}

void LineConnection::Drain(int64_t most_ms) {
  const int64_t until = MonotonicNowMs() + most_ms;
  for (;;) {
    const std::optional<int> queued = OutputStillQueued(out_fd_);
    if ((queued && *queued == 0) || KnownGone()) return;
    const int64_t left = until - MonotonicNowMs();
    if (left <= 0) return;
    pollfd out{out_fd_, 0, 0};
    const int slice = queued ? kDrainSliceMs : static_cast<int>(left);
    if (poll(&out, 1, static_cast<int>(std::min<int64_t>(slice, left))) > 0 && (out.revents & kHangUpEvents)) return;
  }
}

void LineConnection::SetDtr(bool raised) {
  int dtr = TIOCM_DTR;
  ioctl(out_fd_, raised ? TIOCMBIS : TIOCMBIC, &dtr);
}

}  // namespace knbox
