#include "services/link/console_link.h"

#include <poll.h>

#include <bitset>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/link/console_protocol.h"
#include "services/link/link_peer.h"
#include "services/link/node_server.h"
#include "services/link/wait_set.h"
#include "services/signals.h"

namespace knbox {
namespace {

bool IsKey(std::string_view payload) {
  if (payload.size() == 1) return payload[0] != '\0';
  return payload.size() == 2 && payload[0] == '\0';
}

class LinkedConsole : public LocalConsole {
 public:
  explicit LinkedConsole(std::unique_ptr<LocalConsole> own) : own_(std::move(own)) { SyncOwnFd(); }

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
    if (client_) SendToClient(link::Type::kBell);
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

  int PollFd() const override { return waits_.Fd() >= 0 ? waits_.Fd() : own_->PollFd(); }
  void AfterWait() override { woke_ = true; }

  // A hang-up ends a pause at once, as it ends a sleep.
  void Pause(Clock& clock, int64_t ms) override {
    if (!server_) return own_->Pause(clock, ms);
    const int64_t until = clock.MonotonicMs() + ms;
    for (int64_t left = ms; left > 0 && !HangupSignalled(); left = until - clock.MonotonicMs()) {
      WaitServing(clock, {}, left);
    }
  }

  void Wait(Clock& clock, std::span<const int> fds, int64_t ms) override {
    if (!server_) return own_->Wait(clock, fds, ms);
    WaitServing(clock, fds, ms);
  }

  void LeaveLines(const std::vector<std::string>& lines) override { own_->LeaveLines(lines); }

  void ShowCallStatus(const CallStatus& status) override { status_ = status; }

  std::string ServeNode(int node) override {
    std::string why;
    if (node > 0 && !server_ && waits_.Fd() >= 0) server_ = NodeServer::Open(node, waits_, why);
    return why;
  }

 private:
  // The door's own terminal goes from the wait set when it hangs up.
  void SyncOwnFd() {
    const int fd = own_->PollFd();
    if (fd == own_fd_ || waits_.Fd() < 0) return;
    if (own_fd_ >= 0) waits_.Forget(own_fd_);
    if (fd >= 0) waits_.Watch(fd);
    own_fd_ = fd;
  }

  void Service() {
    SyncOwnFd();
    if (!server_ || !woke_) return;
    // A burst of caller bytes is many looks for keys without a wait; the
    // link's descriptors are read once per wait, not once per byte.
    woke_ = false;
    for (const int fd : waits_.Ready()) {
      if (client_ && fd == client_->Fd()) {
        ServeClient();
      } else if (fd != own_fd_) {
        std::optional<LinkPeer> attaching = server_->Serve(fd, {status_, client_.has_value()});
        if (attaching) Attach(std::move(*attaching));
      }
    }
  }

  // The whole screen at once; from then on what changes.
  void Attach(LinkPeer client) {
    client_.emplace(std::move(client));
    watching_output_ = false;
    unsent_rows_.set();
    sent_cursor_.reset();
    ServeClientMessages();
    SendChanges();
  }

  void ServeClient() {
    FlushClient();
    if (!client_) return;
    SendChanges();
    if (!client_) return;
    const LinkPeer::Received received = client_->Receive();
    ServeClientMessages();
    if (received == LinkPeer::Received::kClosed) client_.reset();
  }

  void ServeClientMessages() {
    while (client_) {
      std::optional<link::Message> message = client_->Next();
      if (!message) {
        if (client_->Broken()) client_.reset();
        return;
      }
      if (message->type == link::Type::kKey && IsKey(message->payload)) {
        if (keys_.size() < kKeyBufferSize) keys_.push_back(message->payload);
      } else if (message->type == link::Type::kShellEnded) {
        shell_ended_ = true;
      } else {
        client_.reset();
      }
    }
  }

  void SendChanges() {
    if (!client_ || client_->HasUnsent()) return;
    const ScreenModel& screen = Screen();
    const Cursor cursor{screen.CursorRow(), screen.CursorColumn(), screen.CursorShown()};
    if (unsent_rows_.none() && sent_cursor_ == cursor) return;
    SendToClient(link::Type::kScreen, link::ScreenPayload(screen, unsent_rows_));
    unsent_rows_.reset();
    sent_cursor_ = cursor;
  }

  void SendToClient(link::Type type, std::string_view payload = {}) { AfterSending(client_->Send(type, payload)); }
  void FlushClient() { AfterSending(client_->Flush()); }

  // A client that cannot be sent to is let go; while something waits to
  // be sent, the door also wakes when the client's socket takes more.
  void AfterSending(LinkPeer::Sent sent) {
    if (sent == LinkPeer::Sent::kFailed) {
      client_.reset();
      return;
    }
    const bool watch_output = client_->HasUnsent();
    if (watch_output == watching_output_) return;
    watching_output_ = watch_output;
    waits_.WatchOutput(client_->Fd(), watch_output);
  }

  // The client's terminal runs the shell while the door waits for word that
  // it ended; --who questions are still answered meanwhile.
  bool RunClientShell() {
    Refresh();
    shell_ended_ = false;
    if (client_) SendToClient(link::Type::kRunShell);
    while (client_ && !shell_ended_) {
      WaitOnLink();
      Service();
    }
    return true;
  }

  // The socket, its waiting connections and the attached client: a wait
  // on these alone leaves keys at the door's own terminal for later.
  std::vector<pollfd> LinkFds() const {
    std::vector<pollfd> fds = server_->PollFds();
    if (client_) {
      const short client_events = static_cast<short>(POLLIN | (client_->HasUnsent() ? POLLOUT : 0));
      fds.push_back({client_->Fd(), client_events, 0});
    }
    return fds;
  }

  // While the client's terminal runs the shell.
  void WaitOnLink() {
    std::vector<pollfd> fds = LinkFds();
    poll(fds.data(), fds.size(), -1);
    woke_ = true;
  }

  // One wait on clock for fds or the link, then the link is served.
  void WaitServing(Clock& clock, std::span<const int> fds, int64_t ms) {
    std::vector<int> watched(fds.begin(), fds.end());
    for (const pollfd& fd : LinkFds()) watched.push_back(fd.fd);
    clock.WaitReadable(watched, ms);
    woke_ = true;
    Service();
  }

  struct Cursor {
    int row = 0, column = 0;
    bool shown = false;
    bool operator==(const Cursor&) const = default;
  };

  // At the end the client is let go first, then the socket; the door's own
  // console goes last.
  std::unique_ptr<LocalConsole> own_;
  WaitSet waits_;
  int own_fd_ = -1;
  std::unique_ptr<NodeServer> server_;
  std::optional<LinkPeer> client_;
  bool watching_output_ = false;
  // Set by each wait (and at the start): the link's descriptors may hold something.
  bool woke_ = true;
  CallStatus status_;
  std::deque<std::string> keys_;
  bool key_from_client_ = false;
  bool shell_ended_ = false;
  std::bitset<kScreenRows> unsent_rows_;
  std::optional<Cursor> sent_cursor_;
};

}  // namespace

std::unique_ptr<LocalConsole> MakeLinkedConsole(std::unique_ptr<LocalConsole> own) {
  return std::make_unique<LinkedConsole>(std::move(own));
}

}  // namespace knbox
