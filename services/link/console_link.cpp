#include "services/link/console_link.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <deque>
#include <optional>
#include <vector>

#include "services/link/console_protocol.h"
#include "services/link/node_socket.h"

namespace knbox {
namespace {

// As on the PC, a full keyboard buffer drops further keys.
constexpr size_t kKeyBufferSize = 32;
// Connections that have not yet said what they want; a further one pushes
// out the oldest, so silent clients cannot pile up.
constexpr size_t kMostWaiting = 4;
constexpr size_t kReadChunk = 512;
// A client that takes the screen this slowly has stopped reading.
constexpr size_t kMostUnsent = 64 * 1024;
constexpr int kMostEvents = 8;

struct Peer {
  explicit Peer(int descriptor) : fd(descriptor) {}
  int fd;
  link::MessageReader reader = link::ReaderForDoor();
  std::string unsent;
  bool watching_output = false;
};

enum class Took { kSome, kNothing, kClosed };

// Whatever the peer has sent, into its reader.
Took TakeInput(Peer& peer) {
  std::array<char, kReadChunk> buffer{};
  const ssize_t got = recv(peer.fd, buffer.data(), buffer.size(), 0);
  if (got > 0) {
    peer.reader.Feed(std::string_view(buffer.data(), static_cast<size_t>(got)));
    return Took::kSome;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Took::kNothing;
  return Took::kClosed;
}

// A short answer to a peer that is then let go: its socket buffer is empty,
// so the whole message fits.
void AnswerOnce(int fd, const std::string& message) {
  const ssize_t put = send(fd, message.data(), message.size(), MSG_NOSIGNAL);
  (void)put;
}

bool IsKey(std::string_view payload) {
  if (payload.size() == 1) return payload[0] != '\0';
  return payload.size() == 2 && payload[0] == '\0';
}

class LinkedConsole : public LocalConsole {
 public:
  LinkedConsole(std::unique_ptr<LocalConsole> own, SysopNotice tell)
      : own_(std::move(own)), tell_(std::move(tell)), epoll_fd_(epoll_create1(EPOLL_CLOEXEC)) {
    SyncOwnFd();
  }

  ~LinkedConsole() override {
    DropClient();
    while (!waiting_.empty()) DropWaiting(waiting_.front().fd);
    if (listen_fd_ >= 0) {
      close(listen_fd_);
      unlink(path_.c_str());
    }
    if (epoll_fd_ >= 0) close(epoll_fd_);
  }

  ScreenModel& Screen() override { return own_->Screen(); }
  const ScreenModel& Screen() const override { return own_->Screen(); }
  bool Attached() const override { return own_->Attached() || client_.has_value(); }

  std::string ReadKey() override {
    Service();
    if (!keys_.empty()) {
      std::string key = keys_.front();
      keys_.pop_front();
      key_from_client_ = true;
      return key;
    }
    std::string key = own_->ReadKey();
    if (!key.empty()) key_from_client_ = false;
    return key;
  }

  bool KeyWaiting() override {
    Service();
    return !keys_.empty() || own_->KeyWaiting();
  }

  void FlushKeyboard() override {
    keys_.clear();
    own_->FlushKeyboard();
  }

  void Bell() override {
    own_->Bell();
    if (client_) Queue(link::Encode(link::Type::kBell));
  }

  void Refresh() override {
    std::bitset<kScreenRows>& dirty = Screen().DirtyRows();
    unsent_rows_ |= dirty;
    own_->Refresh();
    dirty.reset();
    SendChanges();
  }

  // The shell runs where its key was pressed: the attached client's
  // terminal, or the door's own.
  bool RunShell() override {
    if (client_ && (key_from_client_ || !own_->Attached())) return RunClientShell();
    return own_->RunShell();
  }

  int PollFd() const override { return epoll_fd_ >= 0 ? epoll_fd_ : own_->PollFd(); }
  void AfterWait() override { woke_ = true; }

  void LeaveLines(const std::vector<std::string>& lines) override { own_->LeaveLines(lines); }

  void ShowCallStatus(const CallStatus& status) override {
    status_ = status;
    if (!claimed_ && status.node > 0) Claim(status.node);
  }

 private:
  void Claim(int node) {
    claimed_ = true;
    if (epoll_fd_ < 0) return;
    const std::string path = NodeSocketName(node);
    NodeSocketClaim claim = ListenOnNodeSocket(path);
    if (claim.outcome == NodeSocketClaim::Outcome::kInUse) {
      tell_("node " + std::to_string(node) + " has another door running (" + path + "): this call cannot be attached");
      return;
    }
    if (claim.outcome == NodeSocketClaim::Outcome::kFailed) {
      tell_(claim.why + ": this call cannot be attached");
      return;
    }
    listen_fd_ = claim.fd;
    path_ = path;
    Watch(listen_fd_, EPOLLIN);
  }

  void Watch(int fd, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event);
  }

  // The door's own terminal goes from the epoll set when it hangs up.
  void SyncOwnFd() {
    const int fd = own_->PollFd();
    if (fd == own_fd_ || epoll_fd_ < 0) return;
    if (own_fd_ >= 0) epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, own_fd_, nullptr);
    if (fd >= 0) Watch(fd, EPOLLIN);
    own_fd_ = fd;
  }

  void Service() {
    SyncOwnFd();
    if (epoll_fd_ < 0 || listen_fd_ < 0 || !woke_) return;
    // A burst of caller bytes is many looks for keys without a wait; the
    // link's descriptors are read once per wait, not once per byte.
    woke_ = false;
    std::array<epoll_event, kMostEvents> events{};
    const int ready = epoll_wait(epoll_fd_, events.data(), kMostEvents, 0);
    for (int i = 0; i < ready; ++i) {
      const int fd = events[static_cast<size_t>(i)].data.fd;
      if (fd == listen_fd_) {
        AcceptAll();
      } else if (client_ && fd == client_->fd) {
        ServeClient();
      } else if (fd != own_fd_) {
        ServeWaiting(fd);
      }
    }
  }

  void AcceptAll() {
    for (size_t accepted = 0; accepted <= kMostWaiting; ++accepted) {
      const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      if (!PeerMayConnect(fd)) {
        close(fd);
        continue;
      }
      if (waiting_.size() >= kMostWaiting) DropWaiting(waiting_.front().fd);
      waiting_.emplace_back(fd);
      Watch(fd, EPOLLIN);
    }
  }

  void DropWaiting(int fd) {
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [fd](const Peer& p) { return p.fd == fd; });
    if (it == waiting_.end()) return;
    close(it->fd);
    waiting_.erase(it);
  }

  // A new connection says whether it attaches or asks who is on.
  void ServeWaiting(int fd) {
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [fd](const Peer& p) { return p.fd == fd; });
    if (it == waiting_.end()) return;
    const Took took = TakeInput(*it);
    if (took == Took::kNothing) return;
    std::optional<link::Message> message = it->reader.Next();
    if (!message) {
      if (took == Took::kClosed || it->reader.Broken()) DropWaiting(fd);
      return;
    }
    std::optional<link::Hello> hello;
    if (message->type == link::Type::kHello) hello = link::ParseHello(message->payload);
    if (!hello) {
      DropWaiting(fd);
      return;
    }
    Greet(it, *hello);
  }

  // Answers a who or a refused attach and lets the peer go, or makes it
  // the attached console.
  void Greet(std::vector<Peer>::iterator peer, const link::Hello& hello) {
    const int fd = peer->fd;
    if (hello.version != link::kVersion) {
      AnswerOnce(fd, Refusal("the door speaks another version of the console link"));
    } else if (hello.purpose == link::Purpose::kWho) {
      AnswerOnce(fd, link::Encode(link::Type::kStatus, link::StatusPayload({status_, client_.has_value()})));
    } else if (client_) {
      AnswerOnce(fd, Refusal("Node " + std::to_string(status_.node) + " already has a console attached."));
    } else {
      client_.emplace(std::move(*peer));
      waiting_.erase(peer);
      // The whole screen at once; from then on what changes.
      unsent_rows_.set();
      sent_cursor_.reset();
      ServeClientMessages();
      SendChanges();
      return;
    }
    DropWaiting(fd);
  }

  static std::string Refusal(const std::string& why) {
    return link::Encode(link::Type::kRefused, why.substr(0, link::kMostRefusalLength));
  }

  void ServeClient() {
    Flush();
    if (!client_) return;
    SendChanges();
    const Took took = TakeInput(*client_);
    ServeClientMessages();
    if (took == Took::kClosed) DropClient();
  }

  void ServeClientMessages() {
    while (client_) {
      std::optional<link::Message> message = client_->reader.Next();
      if (!message) {
        if (client_->reader.Broken()) DropClient();
        return;
      }
      if (message->type == link::Type::kKey && IsKey(message->payload)) {
        if (keys_.size() < kKeyBufferSize) keys_.push_back(message->payload);
      } else if (message->type == link::Type::kShellEnded) {
        shell_ended_ = true;
      } else {
        DropClient();
      }
    }
  }

  void DropClient() {
    if (!client_) return;
    close(client_->fd);
    client_.reset();
  }

  void SendChanges() {
    if (!client_ || !client_->unsent.empty()) return;
    const ScreenModel& screen = Screen();
    const Cursor cursor{screen.CursorRow(), screen.CursorColumn(), screen.CursorShown()};
    if (unsent_rows_.none() && sent_cursor_ == cursor) return;
    Queue(link::Encode(link::Type::kScreen, link::ScreenPayload(screen, unsent_rows_)));
    unsent_rows_.reset();
    sent_cursor_ = cursor;
  }

  void Queue(const std::string& message) {
    client_->unsent += message;
    if (client_->unsent.size() > kMostUnsent) {
      DropClient();
      return;
    }
    Flush();
  }

  void Flush() {
    std::string& unsent = client_->unsent;
    while (!unsent.empty()) {
      const ssize_t put = send(client_->fd, unsent.data(), unsent.size(), MSG_NOSIGNAL);
      if (put > 0) {
        unsent.erase(0, static_cast<size_t>(put));
      } else if (put < 0 && errno == EINTR) {
        continue;
      } else if (put < 0 && errno == EAGAIN) {
        break;
      } else {
        DropClient();
        return;
      }
    }
    // Woken by a full socket only while something waits to be sent.
    const bool watch_output = !unsent.empty();
    if (watch_output == client_->watching_output) return;
    client_->watching_output = watch_output;
    epoll_event event{};
    event.events = EPOLLIN | (watch_output ? EPOLLOUT : 0u);
    event.data.fd = client_->fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, client_->fd, &event);
  }

  // The client's terminal runs the shell while the door waits for word that
  // it ended; --who questions are still answered meanwhile.
  bool RunClientShell() {
    Refresh();
    shell_ended_ = false;
    Queue(link::Encode(link::Type::kRunShell));
    while (client_ && !shell_ended_) {
      WaitOnLink();
      Service();
    }
    return true;
  }

  // Waits for the socket and its connections only: keys at the door's own
  // terminal wait for the shell to end.
  void WaitOnLink() {
    std::vector<pollfd> fds = {{listen_fd_, POLLIN, 0}};
    for (const Peer& peer : waiting_) fds.push_back({peer.fd, POLLIN, 0});
    if (client_) fds.push_back({client_->fd, static_cast<short>(POLLIN | (client_->unsent.empty() ? 0 : POLLOUT)), 0});
    poll(fds.data(), fds.size(), -1);
    woke_ = true;
  }

  struct Cursor {
    int row = 0, column = 0;
    bool shown = false;
    bool operator==(const Cursor&) const = default;
  };

  std::unique_ptr<LocalConsole> own_;
  SysopNotice tell_;
  int epoll_fd_ = -1;
  int own_fd_ = -1;
  int listen_fd_ = -1;
  std::string path_;
  bool claimed_ = false;
  // Set by each wait (and at the start): the link's descriptors may hold something.
  bool woke_ = true;
  CallStatus status_;
  std::vector<Peer> waiting_;
  std::optional<Peer> client_;
  std::deque<std::string> keys_;
  bool key_from_client_ = false;
  bool shell_ended_ = false;
  std::bitset<kScreenRows> unsent_rows_;
  std::optional<Cursor> sent_cursor_;
};

}  // namespace

std::unique_ptr<LocalConsole> MakeLinkedConsole(std::unique_ptr<LocalConsole> own, SysopNotice tell) {
  return std::make_unique<LinkedConsole>(std::move(own), std::move(tell));
}

}  // namespace knbox
