/*
 * Sorts an open descriptor by what stands behind it and answers questions that depend on the sort.
 * DescriptorKindOf starts from the file type fstat reports and hands sockets and character devices
 * to helpers that look closer. OutputStillQueued classifies the descriptor afresh on each call,
 * then picks the ioctl that suits it.
 */
#include "services/line/descriptor_kind.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace knbox {
namespace {

// Linux's pseudo-terminal slaves (UNIX98_PTY_SLAVE_MAJOR and the seven
// majors after it); /dev/null is device 1, 3.
constexpr unsigned kFirstPtySlaveMajor = 136, kLastPtySlaveMajor = 143;
constexpr unsigned kMemoryMajor = 1, kNullMinor = 3;

DescriptorKind SocketKind(int fd) {
  int domain = 0, type = 0;
  socklen_t length = sizeof domain;
  if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0) return DescriptorKind::kOtherSocket;
  // getsockopt writes the length back, so it is set again. Should the second call fail, type stays
  // 0 and the socket is not taken for TCP.
  length = sizeof type;
  getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length);
  if ((domain == AF_INET || domain == AF_INET6) && type == SOCK_STREAM) return DescriptorKind::kTcpSocket;
  return domain == AF_UNIX ? DescriptorKind::kUnixSocket : DescriptorKind::kOtherSocket;
}

DescriptorKind DeviceKind(int fd, const struct stat& info) {
  if (isatty(fd) == 1) {
    const unsigned major_number = major(info.st_rdev);
    // A terminal with major 136 is a pseudo-terminal, one with major 4 is not.
    const bool pty = major_number >= kFirstPtySlaveMajor && major_number <= kLastPtySlaveMajor;
    return pty ? DescriptorKind::kPseudoTerminal : DescriptorKind::kTerminal;
  }
  if (major(info.st_rdev) == kMemoryMajor && minor(info.st_rdev) == kNullMinor) return DescriptorKind::kNullDevice;
  return DescriptorKind::kOtherDevice;
}

}  // namespace

DescriptorKind DescriptorKindOf(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return DescriptorKind::kNotOpen;
  switch (info.st_mode & S_IFMT) {
    case S_IFSOCK:
      return SocketKind(fd);
    case S_IFIFO:
      return DescriptorKind::kPipe;
    case S_IFREG:
      return DescriptorKind::kRegularFile;
    case S_IFDIR:
      return DescriptorKind::kDirectory;
    case S_IFCHR:
      return DeviceKind(fd, info);
    default:
      return DescriptorKind::kOtherDevice;
  }
}

std::string DescriptorKindName(DescriptorKind kind) {
  switch (kind) {
    case DescriptorKind::kNotOpen:
      return "not open";
    case DescriptorKind::kPseudoTerminal:
      return "a pseudo-terminal";
    case DescriptorKind::kTerminal:
      return "a terminal";
    case DescriptorKind::kTcpSocket:
      return "a TCP socket";
    case DescriptorKind::kUnixSocket:
      return "a Unix socket";
    case DescriptorKind::kOtherSocket:
      return "a socket";
    case DescriptorKind::kPipe:
      return "a pipe";
    case DescriptorKind::kRegularFile:
      return "a regular file";
    case DescriptorKind::kNullDevice:
      return "/dev/null";
    case DescriptorKind::kOtherDevice:
      return "a device that is no terminal";
    case DescriptorKind::kDirectory:
      return "a folder";
  }
  return "unknown";
}

bool CanCarryACaller(DescriptorKind kind) {
  switch (kind) {
    case DescriptorKind::kPseudoTerminal:
    case DescriptorKind::kTerminal:
    case DescriptorKind::kTcpSocket:
    case DescriptorKind::kUnixSocket:
    case DescriptorKind::kOtherSocket:
    case DescriptorKind::kPipe:
      return true;
    // A kind added later is refused here until it is listed above.
    default:
      return false;
  }
}

bool StartedAtATerminal() {
  if (isatty(STDIN_FILENO) != 1) return false;
  const pid_t session = getsid(0);
  // A shell with pid 500 leads session 500; a program it starts as 620 is in that session without
  // leading it, and the terminal belongs to the same session, so this is true. A program that
  // leads its own session gets false.
  return session != getpid() && tcgetsid(STDIN_FILENO) == session;
}

// Gives the bytes written but not yet gone. Nothing returned means the count cannot be had, which
// callers must keep apart from 0, nothing queued.
std::optional<int> OutputStillQueued(int fd) {
  int queued = 0;
  switch (DescriptorKindOf(fd)) {
    case DescriptorKind::kTcpSocket:
    case DescriptorKind::kUnixSocket:
    case DescriptorKind::kOtherSocket:
    case DescriptorKind::kTerminal:
      if (ioctl(fd, TIOCOUTQ, &queued) != 0) return std::nullopt;
      return queued;
    case DescriptorKind::kPipe:
      // For a pipe, FIONREAD counts what the reader has not yet taken out.
      if (ioctl(fd, FIONREAD, &queued) != 0) return std::nullopt;
      return queued;
    case DescriptorKind::kPseudoTerminal:
      return std::nullopt;
    default:
      return 0;
  }
}

}  // namespace knbox
