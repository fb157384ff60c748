#include "services/line/line_connection.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "services/line/descriptor_kind.h"
#include "services/signals.h"

namespace knbox {
namespace {

// As much as one read takes in: more than a pseudo-terminal or a serial
// device holds, a good part of what a socket does.
constexpr size_t kReceiveBlockSize = 16384;
// A caller whose line takes nothing for this long is treated as gone.
constexpr int64_t kSendStallLimitMs = 60'000;
// While a send waits, the carrier is looked at this often.
constexpr int kSendWaitSliceMs = 1000;
constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;
// While output drains, the queue is looked at this often.
constexpr int kDrainSliceMs = 10;

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

}  // namespace

LineConnection::LineConnection(int in_fd, int out_fd, bool modem_lines)
    : in_fd_(in_fd), out_fd_(out_fd), modem_lines_(modem_lines) {}

size_t LineConnection::Fill() {
  if (Waiting() > 0 || gone_) return Waiting();
  buffer_.resize(kReceiveBlockSize);
  next_ = 0;
  ssize_t got = read(in_fd_, buffer_.data(), kReceiveBlockSize);
  buffer_.resize(got > 0 ? static_cast<size_t>(got) : 0);
  if (got == 0 || (got < 0 && !(WouldBlock(errno) || errno == EINTR))) gone_ = true;
  return Waiting();
}

int LineConnection::ReadByte() {
  if (Waiting() == 0 && Fill() == 0) return 0;
  return static_cast<unsigned char>(buffer_[next_++]);
}

std::string LineConnection::TakeAll() {
  std::string all = next_ == 0 ? std::move(buffer_) : buffer_.substr(next_);
  buffer_.clear();
  next_ = 0;
  return all;
}

void LineConnection::Purge() {
  tcflush(in_fd_, TCIFLUSH);
  do {
    buffer_.clear();
    next_ = 0;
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

bool LineConnection::Send(std::string_view bytes) {
  if (CarrierGone()) return false;
  while (!bytes.empty()) {
    ssize_t put = write(out_fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) {
      if (HangupSignalled()) return false;
      continue;
    }
    if (put < 0 && !WouldBlock(errno)) {
      gone_ = true;
      return false;
    }
    if (!WaitWritable()) return false;
  }
  return true;
}

bool LineConnection::WaitWritable() {
  for (int64_t waited = 0; waited < kSendStallLimitMs; waited += kSendWaitSliceMs) {
    pollfd out{out_fd_, POLLOUT, 0};
    int ready = poll(&out, 1, kSendWaitSliceMs);
    if (ready > 0 && (out.revents & kHangUpEvents)) {
      gone_ = true;
      return false;
    }
    if (ready > 0) return true;
    if (CarrierGone()) return false;
  }
  gone_ = true;
  return false;
}

void LineConnection::Drain(int64_t most_ms) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    const std::optional<int> queued = OutputStillQueued(out_fd_);
    if ((queued && *queued == 0) || KnownGone()) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t left = most_ms - ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000);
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
