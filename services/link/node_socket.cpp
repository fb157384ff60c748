#include "services/link/node_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace knbox {
namespace {

constexpr std::string_view kPrefix = ".knbox-node";
constexpr std::string_view kSuffix = ".sock";
constexpr mode_t kSocketMode = 0600;
constexpr int kBacklog = 4;
constexpr int kMostNode = 65535;

bool Address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string Failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The socket file exists only once bound: a umask keeps it private from the
// first moment, and the chmod makes the mode exact whatever the umask was.
bool BindPrivately(int fd, const std::string& path, const sockaddr_un& address) {
  const mode_t saved = umask(0177);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bind_errno = errno;
  umask(saved);
  errno = bind_errno;
  if (bound != 0) return false;
  chmod(path.c_str(), kSocketMode);
  return true;
}

bool IsSocketFile(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

std::string NodeSocketName(int node) { return std::string(kPrefix) + std::to_string(node) + std::string(kSuffix); }

std::optional<int> NodeOfSocketName(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (digits.empty() || digits.size() > 5 || digits.front() == '0') return std::nullopt;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  int node = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), node);
  if (error != std::errc{} || end != digits.data() + digits.size() || node > kMostNode) return std::nullopt;
  return node;
}

NodeSocketClaim ListenOnNodeSocket(const std::string& path) {
  NodeSocketClaim claim;
  sockaddr_un address{};
  if (!Address(path, address)) {
    claim.why = "the socket path " + path + " is too long";
    return claim;
  }
  FileDescriptor listening(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const int fd = listening.Get();
  if (fd < 0) {
    claim.why = Failure("cannot make the socket", path);
    return claim;
  }
  bool bound = BindPrivately(fd, path, address);
  if (!bound && errno == EADDRINUSE) {
    if (DoorAnswers(path)) {
      claim.outcome = NodeSocketClaim::Outcome::kInUse;
      claim.why = "another door is serving " + path;
      return claim;
    }
    if (!IsSocketFile(path)) {
      claim.why = path + " is there and is not a socket";
      return claim;
    }
    unlink(path.c_str());
    bound = BindPrivately(fd, path, address);
  }
  if (!bound || listen(fd, kBacklog) != 0) {
    claim.why = Failure("cannot listen on", path);
    return claim;
  }
  claim.outcome = NodeSocketClaim::Outcome::kListening;
  claim.fd = std::move(listening);
  return claim;
}

FileDescriptor ConnectNodeSocket(const std::string& path) {
  sockaddr_un address{};
  if (!Address(path, address)) {
    errno = ENAMETOOLONG;
    return FileDescriptor();
  }
  // Non-blocking while connecting: a door whose backlog is full must not
  // hold the sysop's command.
  FileDescriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const int fd = connection.Get();
  if (fd < 0) return connection;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int saved = errno;
    connection.Close();
    errno = saved;
    return connection;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return connection;
}

bool DoorAnswers(const std::string& path) { return ConnectNodeSocket(path).Get() >= 0 || errno == EAGAIN; }

bool PeerMayConnect(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return peer.uid == 0 || peer.uid == geteuid();
}

}  // namespace knbox
