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

#include "services/folder.h"
#include "services/user_name.h"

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

// The path and the reason errno gives.
std::string WithReason(const std::string& path) { return path + ": " + std::strerror(errno); }

std::string Failure(const std::string& what, const std::string& path) { return what + " " + WithReason(path); }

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

// Root's sysop attaches to the doors of the BBS's own user, who owns the
// play directory; anyone else trusts only himself and root.
bool Trusted(uid_t uid, const std::string& path) {
  const uid_t self = geteuid();
  if (uid == self || uid == 0) return true;
  struct stat folder {};
  return self == 0 && stat(FolderOf(path).c_str(), &folder) == 0 && folder.st_uid == uid;
}

std::string NotOurs(const std::string& what, uid_t owner) {
  return what + " user " + UserName(owner) + ", not " + UserName(geteuid()) + ": not trusted";
}

// What lstat finds at path, before anything connects to it.
DoorConnection LookAtSocketFile(const std::string& path) {
  DoorConnection found;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    found.why = WithReason(path);
    return found;
  }
  if (S_ISLNK(info.st_mode)) {
    found.outcome = DoorConnection::Outcome::kUntrusted;
    found.why = path + " is a symbolic link made by user " + UserName(info.st_uid) + ": not followed";
  } else if (!S_ISSOCK(info.st_mode)) {
    found.outcome = DoorConnection::Outcome::kNotSocket;
    found.why = path + " is there and is not a socket";
  } else if (!Trusted(info.st_uid, path)) {
    found.outcome = DoorConnection::Outcome::kUntrusted;
    found.why = path + " " + NotOurs("belongs to", info.st_uid);
  } else {
    found.outcome = DoorConnection::Outcome::kConnected;
  }
  return found;
}

// The process that listens at the other end, as the kernel saw it listen.
bool PeerUid(int fd, uid_t& uid) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  uid = peer.uid;
  return true;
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
    const DoorConnection there = ConnectToDoor(path);
    switch (there.outcome) {
      case DoorConnection::Outcome::kConnected:
      case DoorConnection::Outcome::kBusy:
        claim.outcome = NodeSocketClaim::Outcome::kInUse;
        claim.why = "another door is serving " + path;
        return claim;
      case DoorConnection::Outcome::kUntrusted:
        claim.outcome = NodeSocketClaim::Outcome::kForeign;
        claim.why = there.why;
        return claim;
      case DoorConnection::Outcome::kNotSocket:
        claim.why = there.why;
        return claim;
      case DoorConnection::Outcome::kNoDoor:
        break;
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

// The file is looked at first, so a link or another user's socket is never
// connected to; the listener's own credentials then catch a socket put in
// the file's place between the look and the connection.
DoorConnection ConnectToDoor(const std::string& path) {
  DoorConnection door = LookAtSocketFile(path);
  if (door.outcome != DoorConnection::Outcome::kConnected) return door;
  door.fd = ConnectNodeSocket(path);
  if (door.fd.Get() < 0) {
    door.outcome = errno == EAGAIN ? DoorConnection::Outcome::kBusy : DoorConnection::Outcome::kNoDoor;
    door.why = WithReason(path);
    return door;
  }
  uid_t listener = 0;
  if (!PeerUid(door.fd.Get(), listener) || !Trusted(listener, path)) {
    door.fd.Close();
    door.outcome = DoorConnection::Outcome::kUntrusted;
    door.why = "the door listening on " + path + " " + NotOurs("runs as", listener);
  }
  return door;
}

bool PeerMayConnect(int fd) {
  uid_t peer = 0;
  return PeerUid(fd, peer) && (peer == 0 || peer == geteuid());
}

}  // namespace knbox
