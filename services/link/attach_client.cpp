#include "services/link/attach_client.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "services/console/console_shell.h"
#include "services/console/console_view.h"
#include "services/console/cp437.h"
#include "services/console/key_decoder.h"
#include "services/link/node_socket.h"
#include "services/signals.h"
#include "services/text_helpers.h"
#include "services/utf8_text.h"

namespace knbox {
namespace {

// A door answers between two passes of its input loop.
constexpr int kAnswerWithinMs = 2000;
constexpr size_t kReadChunk = 8192;

using SteadyClock = std::chrono::steady_clock;

bool SendMessage(int fd, link::Type type, std::string_view payload = {}) {
  const std::string message = link::Encode(type, payload);
  std::string_view rest = message;
  while (!rest.empty()) {
    const ssize_t put = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    rest.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

enum class Took { kSome, kNothing, kClosed };

Took TakeInput(int fd, link::MessageReader& reader) {
  std::array<char, kReadChunk> buffer{};
  const ssize_t got = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
  if (got > 0) {
    reader.Feed(std::string_view(buffer.data(), static_cast<size_t>(got)));
    return Took::kSome;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Took::kNothing;
  return Took::kClosed;
}

// The door's next message within the time a door takes to answer.
std::optional<link::Message> NextWithin(int fd, link::MessageReader& reader, int ms) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (std::optional<link::Message> message = reader.Next()) return message;
    if (reader.Broken()) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left.count())) <= 0) continue;
    if (TakeInput(fd, reader) == Took::kClosed) return reader.Next();
  }
}

bool EnterDir(const std::string& dir, std::string& problem) {
  if (dir.empty() || chdir(dir.c_str()) == 0) return true;
  problem = "cannot enter " + dir + ": " + std::strerror(errno);
  return false;
}

std::string NoDoorText(int node) {
  return "No door is running on node " + std::to_string(node) + " here (" + NodeSocketName(node) + ": " +
         std::strerror(errno) + ").";
}

// The attached terminal: draws what the door sends, sends what the sysop types.
class AttachSession {
 public:
  AttachSession(int fd, int node, std::unique_ptr<ConsoleView> view) : fd_(fd), node_(node), view_(std::move(view)) {}

  AttachOutcome Run(link::Message first) {
    if (!Take(first)) return Broken();
    for (;;) {
      std::array<pollfd, 2> fds = {{{fd_, POLLIN, 0}, {view_->Fd(), POLLIN, 0}}};
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return Broken();
      // Hung up or told to stop: the terminal is put back as it was.
      if (HangupSignalled()) return {0, ""};
      if (fds[0].revents != 0) {
        const Took took = TakeInput(fd_, reader_);
        if (!TakeAll()) return Broken();
        if (took == Took::kClosed) return {0, "The door on node " + std::to_string(node_) + " has ended."};
      }
      if (std::optional<AttachOutcome> ended = ReadKeys()) return *ended;
    }
  }

 private:
  AttachOutcome Broken() const {
    return {1, "The door on node " + std::to_string(node_) + " sent what no door sends; detached."};
  }

  bool TakeAll() {
    while (std::optional<link::Message> message = reader_.Next()) {
      if (!Take(*message)) return false;
    }
    return !reader_.Broken();
  }

  bool Take(const link::Message& message) {
    switch (message.type) {
      case link::Type::kScreen:
        if (!link::ApplyScreen(message.payload, screen_)) return false;
        view_->Draw(screen_);
        return true;
      case link::Type::kBell:
        view_->Beep();
        return true;
      case link::Type::kRunShell:
        view_->Suspend();
        RunShellOnTerminal(view_->Fd());
        view_->Resume(screen_);
        return SendMessage(fd_, link::Type::kShellEnded);
      default:
        return false;
    }
  }

  // Every key the terminal has; an outcome when the sysop detached or the
  // terminal went away.
  std::optional<AttachOutcome> ReadKeys() {
    for (;;) {
      const TerminalInput input = view_->Read();
      if (input.kind == TerminalInput::Kind::kResized) {
        view_->Invalidate(screen_);
        view_->Draw(screen_);
        continue;
      }
      if (input.kind == TerminalInput::Kind::kCharacter && input.code == static_cast<uint32_t>(kDetachKey)) {
        return AttachOutcome{0, "Detached from node " + std::to_string(node_) + "; the call goes on."};
      }
      const std::string key = decoder_.Decode(input);
      if (!key.empty() && !SendMessage(fd_, link::Type::kKey, key)) {
        return AttachOutcome{0, "The door on node " + std::to_string(node_) + " has ended."};
      }
      if (input.kind == TerminalInput::Kind::kNothing && !decoder_.EscapePending()) {
        if (view_->HungUp()) return AttachOutcome{0, ""};
        return std::nullopt;
      }
    }
  }

  int fd_;
  int node_;
  std::unique_ptr<ConsoleView> view_;
  ScreenModel screen_;
  KeyDecoder decoder_;
  link::MessageReader reader_ = link::ReaderForClient();
};

struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

std::optional<link::NodeStatus> AskNode(int node) {
  Descriptor socket(ConnectNodeSocket(NodeSocketName(node)));
  if (socket.fd < 0) return std::nullopt;
  if (!SendMessage(socket.fd, link::Type::kHello, link::HelloPayload({link::kVersion, link::Purpose::kWho}))) {
    return std::nullopt;
  }
  link::MessageReader reader = link::ReaderForClient();
  std::optional<link::Message> answer = NextWithin(socket.fd, reader, kAnswerWithinMs);
  if (!answer || answer->type != link::Type::kStatus) return std::nullopt;
  return link::ParseStatus(answer->payload);
}

// Nodes whose socket a door answers on; a stale socket refuses at once.
std::vector<int> NodesWithSockets() {
  std::vector<int> nodes;
  DIR* dir = opendir(".");
  if (dir == nullptr) return nodes;
  while (const dirent* entry = readdir(dir)) {
    if (std::optional<int> node = NodeOfSocketName(entry->d_name)) nodes.push_back(*node);
  }
  closedir(dir);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

bool Listening(int node) {
  Descriptor socket(ConnectNodeSocket(NodeSocketName(node)));
  return socket.fd >= 0 || errno == EAGAIN;
}

}  // namespace

AttachOutcome AttachConsole(const std::string& dir, int node) {
  std::string problem;
  if (!EnterDir(dir, problem)) return {1, problem};
  Descriptor socket(ConnectNodeSocket(NodeSocketName(node)));
  if (socket.fd < 0) return {1, NoDoorText(node)};
  if (!SendMessage(socket.fd, link::Type::kHello, link::HelloPayload({link::kVersion, link::Purpose::kAttach}))) {
    return {1, "The door on node " + std::to_string(node) + " closed the connection."};
  }
  link::MessageReader reader = link::ReaderForClient();
  std::optional<link::Message> first = NextWithin(socket.fd, reader, kAnswerWithinMs);
  if (!first) {
    return {1, "The door on node " + std::to_string(node) +
                   " did not answer: it serves its own user only, and nobody while its own console runs a shell."};
  }
  if (first->type == link::Type::kRefused) return {1, first->payload};
  const char* terminal = isatty(STDIN_FILENO) ? ttyname(STDIN_FILENO) : nullptr;
  if (terminal == nullptr) return {1, "--attach needs a terminal on standard input."};
  InstallSignalHandlers();
  std::unique_ptr<ConsoleView> view = ConsoleView::Open(terminal, problem);
  if (!view) return {1, problem};
  AttachSession session(socket.fd, node, std::move(view));
  return session.Run(std::move(*first));
}

std::vector<NodeAnswer> AskPlayingNodes(const std::string& dir, std::string& problem) {
  std::vector<NodeAnswer> answers;
  if (!EnterDir(dir, problem)) return answers;
  for (int node : NodesWithSockets()) {
    std::optional<link::NodeStatus> status = AskNode(node);
    if (status || Listening(node)) answers.push_back({node, status});
  }
  return answers;
}

std::string WhoLine(const NodeAnswer& answer) {
  char node[16];
  std::snprintf(node, sizeof node, "Node %-4d ", answer.node);
  if (!answer.status) return std::string(node) + "(the door does not answer)";
  std::string name = ControlsToBlanks(answer.status->call.name.substr(0, link::kMostNameLength));
  name.resize(link::kMostNameLength, ' ');
  char rest[64];
  std::snprintf(rest, sizeof rest, " %5d min left  %s", answer.status->call.minutes_left,
                answer.status->console_attached ? "console attached" : "no console");
  return std::string(node) + Cp437ToUtf8(name) + rest;
}

}  // namespace knbox
