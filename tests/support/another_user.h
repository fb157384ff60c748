// A client of a node's socket that first becomes another user (nobody),
// for the tests that a door serves its own user only. Needs root.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "services/link/node_socket.h"

namespace knbox::testing {

// How the client ends, its exit code.
enum AnotherUserEnd {
  kLetGoUnanswered = 0,  // connected, and the socket closed with no byte
  kNotConnected = 1,
  kNotBecomeNobody = 2,
  kAnswered = 3,
};

// Forks the client: it connects to path as nobody, sends first_message (if
// any) and waits for one byte. The parent gets the child's pid.
inline pid_t ConnectAsAnotherUser(const std::string& path, const std::string& first_message = "") {
  const pid_t child = fork();
  if (child != 0) return child;
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(kNotBecomeNobody);
  const FileDescriptor connection = ConnectNodeSocket(path);
  const int fd = connection.Get();
  if (fd < 0) _exit(kNotConnected);
  if (!first_message.empty() && send(fd, first_message.data(), first_message.size(), MSG_NOSIGNAL) < 0) {
    _exit(kLetGoUnanswered);
  }
  char byte = 0;
  _exit(read(fd, &byte, 1) <= 0 ? kLetGoUnanswered : kAnswered);
}

}  // namespace knbox::testing
