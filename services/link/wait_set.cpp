/*
 * Keeps a set of descriptors in epoll, storing each descriptor as its event's own data so that a
 * poll can copy the ready ones straight into a member array.
 */
#include "services/link/wait_set.h"

namespace knbox {

WaitSet::WaitSet() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {}

void WaitSet::Watch(int fd) { Control(EPOLL_CTL_ADD, fd, EPOLLIN); }

void WaitSet::WatchOutput(int fd, bool output) { Control(EPOLL_CTL_MOD, fd, EPOLLIN | (output ? EPOLLOUT : 0u)); }

void WaitSet::Forget(int fd) { epoll_ctl(Fd(), EPOLL_CTL_DEL, fd, nullptr); }

std::span<const int> WaitSet::Ready() {
  std::array<epoll_event, kMostEvents> events{};
  // Timeout 0 returns at once, and a failure's -1 counts as none ready.
  const int ready = epoll_wait(Fd(), events.data(), kMostEvents, 0);
  const size_t count = ready > 0 ? static_cast<size_t>(ready) : 0;
  for (size_t i = 0; i < count; ++i) ready_[i] = events[i].data.fd;
  return std::span<const int>(ready_.data(), count);
}

void WaitSet::Control(int operation, int fd, uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  epoll_ctl(Fd(), operation, fd, &event);
}

}  // namespace knbox
