// The descriptors the door waits on together while it serves its node's
// socket: one epoll descriptor holds the door's own terminal, the socket
// and its connections, and is the one descriptor the door waits on, so a
// door that nobody attaches to wakes no more often than one without the
// socket.
#pragma once

#include <sys/epoll.h>

#include <array>
#include <cstdint>
#include <span>

#include "services/file_descriptor.h"

namespace knbox {

class WaitSet {
 public:
  WaitSet();

  // -1 when no epoll descriptor could be made.
  int Fd() const { return epoll_.Get(); }
  // Wakes for input on fd.
  void Watch(int fd);
  // Also wakes when fd can take output, while output is set.
  void WatchOutput(int fd, bool output);
  // Takes out fd while it stays open; a descriptor closed leaves by itself.
  void Forget(int fd);
  // The descriptors ready now, without waiting; valid until the next call.
  std::span<const int> Ready();

 private:
  static constexpr int kMostEvents = 8;
  void Control(int operation, int fd, uint32_t events);

  FileDescriptor epoll_;
  std::array<int, kMostEvents> ready_{};
};

}  // namespace knbox
