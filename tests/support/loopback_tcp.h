// A caller's TCP connection over the loopback, both ends in the test, for
// the serial kit's telnet line and its checks of inherited descriptors.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace knbox::testing {

// Both ends of a TCP connection over the loopback.
struct TcpPair {
  int caller = -1;
  int door = -1;
};

inline TcpPair ConnectedPair() {
  TcpPair pair;
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return pair;
  }
  pair.caller = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(pair.caller, reinterpret_cast<sockaddr*>(&address), length) == 0) {
    pair.door = accept(listener, nullptr, nullptr);
  }
  close(listener);
  return pair;
}

}  // namespace knbox::testing
