// Another local user (nobody): a routine run as him, for the tests of
// "permission denied" when root runs them (root passes every permission
// check); and at a node's socket, for the tests that each end of the link
// trusts its own user only: a client that connects as him, and a socket he
// listens on where a door's would be, as anyone who may write the play
// directory could plant one. All need root.
#pragma once

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "services/console/screen_model.h"
#include "services/link/console_protocol.h"
#include "services/link/node_socket.h"

namespace knbox::testing {

constexpr uid_t kNobody = 65534;

// What run returns when nobody runs it in a child (in the same current
// directory, which he must be able to search); INT_MIN when the child could
// not become him or ended without an answer.
inline int AsAnotherUser(const std::function<int()>& run) {
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return INT_MIN;
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    const int result = run();
    _exit(write(answer[1], &result, sizeof result) == sizeof result ? 0 : 1);
  }
  close(answer[1]);
  int result = INT_MIN;
  if (child < 0 || read(answer[0], &result, sizeof result) != sizeof result) result = INT_MIN;
  close(answer[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return result;
}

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
  if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kNotBecomeNobody);
  const FileDescriptor connection = ConnectNodeSocket(path);
  const int fd = connection.Get();
  if (fd < 0) _exit(kNotConnected);
  if (!first_message.empty() && send(fd, first_message.data(), first_message.size(), MSG_NOSIGNAL) < 0) {
    _exit(kLetGoUnanswered);
  }
  char byte = 0;
  _exit(read(fd, &byte, 1) <= 0 ? kLetGoUnanswered : kAnswered);
}

// A socket nobody listens on at path, in place of whatever was there (he
// may remove a running door's socket in a folder everyone may write), or
// elsewhere in the folder with his symbolic link at path. Every client is
// greeted as a door greets an attached console, with a screen asking for
// the sysop's password, and every byte a client sends comes back to the
// test on a pipe.
class AnotherUsersSocket {
 public:
  enum class At { kPath, kLinkAtPath };

  AnotherUsersSocket(const std::string& path, At at) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(report[0]);
      Serve(path, at, report[1]);
    }
    close(report[1]);
    report_ = report[0];
  }
  ~AnotherUsersSocket() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
  }
  AnotherUsersSocket(const AnotherUsersSocket&) = delete;
  AnotherUsersSocket& operator=(const AnotherUsersSocket&) = delete;

  // Waits for his word that he listens; false when he could not.
  bool Listening() {
    ReadReport(std::chrono::seconds(10), 1);
    if (report_bytes_.empty() || report_bytes_[0] != kListening) return false;
    report_bytes_.erase(0, 1);
    return true;
  }
  // What clients sent him so far.
  std::string Received() {
    ReadReport(std::chrono::milliseconds(100), 0);
    return report_bytes_;
  }

 private:
  static constexpr char kListening = 'L';

  [[noreturn]] static void Serve(const std::string& path, At at, int report) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The test's own descriptors (a caller's line among them) stay the test's.
    const unsigned kept = static_cast<unsigned>(report);
    if (kept > 3) close_range(3, kept - 1, 0);
    close_range(kept + 1, ~0U, 0);
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    const std::string socket_path = at == At::kPath ? path : path + ".theirs";
    unlink(path.c_str());
    const NodeSocketClaim claim = ListenOnNodeSocket(socket_path);
    if (claim.outcome != NodeSocketClaim::Outcome::kListening) _exit(2);
    if (at == At::kLinkAtPath && symlink(socket_path.c_str(), path.c_str()) != 0) _exit(3);
    if (write(report, &kListening, 1) != 1) _exit(4);
    ScreenModel screen;
    screen.WriteDevice("SYSOP PASSWORD CHECK: TYPE IT");
    const std::string greeting = link::Encode(link::Type::kScreen, link::ScreenPayload(screen, {}));
    std::vector<pollfd> fds = {{claim.fd.Get(), POLLIN, 0}};
    for (;;) {
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      for (size_t i = fds.size(); i-- > 0;) {
        if (fds[i].revents == 0) continue;
        if (i == 0) {
          const int client = accept(fds[0].fd, nullptr, nullptr);
          if (client >= 0 && send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL) >= 0) {
            fds.push_back({client, POLLIN, 0});
          }
          continue;
        }
        char buffer[512];
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0 && write(report, buffer, static_cast<size_t>(got)) != got) _exit(5);
        if (got <= 0) {
          close(fds[i].fd);
          fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
  }

  // Reads the pipe until at least want bytes wait or the time is up.
  void ReadReport(std::chrono::milliseconds within, size_t want) {
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd in{report_, POLLIN, 0};
      if (report_ < 0 || poll(&in, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) != 1) return;
      char buffer[512];
      const ssize_t got = read(report_, buffer, sizeof buffer);
      if (got <= 0) return;
      report_bytes_.append(buffer, static_cast<size_t>(got));
      if (want > 0 && report_bytes_.size() >= want) return;
    }
  }

  pid_t child_ = -1;
  int report_ = -1;
  std::string report_bytes_;
};

}  // namespace knbox::testing
