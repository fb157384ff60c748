#include "services/link/attach_client.h"

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "services/console/console_terminal.h"
#include "services/console/console_view.h"
#include "services/link/link_peer.h"
#include "services/link/node_socket.h"
#include "services/signals.h"
#include "services/utf8_text.h"

namespace knbox {
namespace {

// A door answers between two passes of its input loop.
constexpr int kAnswerWithinMs = 2000;
// The attached terminal's keys go to the door as they come, however many.
constexpr int kEveryRead = INT_MAX;

using SteadyClock = std::chrono::steady_clock;

// The door's next message within the time a door takes to answer.
std::optional<link::Message> NextWithin(LinkPeer& door, int ms) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (std::optional<link::Message> message = door.Next()) return message;
    if (door.Broken()) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd in{door.Fd(), POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left.count())) <= 0) continue;
    if (door.Receive() == LinkPeer::Received::kClosed) return door.Next();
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

// The client's end of a door's socket, having said what it wants.
std::optional<LinkPeer> Greeted(FileDescriptor connection, link::Purpose purpose) {
  LinkPeer door = LinkPeer::ClientsEnd(std::move(connection));
  if (door.Send(link::Type::kHello, link::HelloPayload({link::kVersion, purpose})) == LinkPeer::Sent::kFailed) {
    return std::nullopt;
  }
  return door;
}

// The attached terminal: draws what the door sends, sends what the sysop types.
class AttachSession {
 public:
  AttachSession(LinkPeer door, int node, std::unique_ptr<ConsoleView> view)
      : door_(std::move(door)), node_(node), terminal_(std::move(view)) {}

  AttachOutcome Run(link::Message first) {
    if (!Take(first)) return Broken();
    for (;;) {
      std::array<pollfd, 2> fds = {{{door_.Fd(), POLLIN, 0}, {terminal_.Fd(), POLLIN, 0}}};
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return Broken();
      // Hung up or told to stop: the terminal is put back as it was.
      if (HangupSignalled()) return {0, ""};
      if (fds[0].revents != 0) {
        const LinkPeer::Received received = door_.Receive();
        if (!TakeAll()) return Broken();
        if (received == LinkPeer::Received::kClosed) return Ended();
      }
      if (std::optional<AttachOutcome> ended = ReadKeys()) return *ended;
    }
  }

 private:
  AttachOutcome Broken() const {
    return {1, "The door on node " + std::to_string(node_) + " sent what no door sends; detached."};
  }
  AttachOutcome Ended() const { return {0, "The door on node " + std::to_string(node_) + " has ended."}; }

  bool TakeAll() {
    while (std::optional<link::Message> message = door_.Next()) {
      if (!Take(*message)) return false;
    }
    return !door_.Broken();
  }

  bool Take(const link::Message& message) {
    switch (message.type) {
      case link::Type::kScreen:
        if (!link::ApplyScreen(message.payload, screen_)) return false;
        terminal_.Draw(screen_);
        return true;
      case link::Type::kBell:
        terminal_.Beep();
        return true;
      case link::Type::kRunShell:
        terminal_.RunShell(screen_);
        return door_.Send(link::Type::kShellEnded) != LinkPeer::Sent::kFailed;
      default:
        return false;
    }
  }

  // Every key the terminal has; an outcome when the sysop detached or the
  // terminal went away.
  std::optional<AttachOutcome> ReadKeys() {
    std::optional<AttachOutcome> ended;
    const ConsoleTerminal::Taken taken =
        terminal_.TakeKeys(screen_, kEveryRead, [&](const TerminalInput& input, const std::string& key) {
          if (input.kind == TerminalInput::Kind::kResized) terminal_.Draw(screen_);
          if (input.kind == TerminalInput::Kind::kCharacter && input.code == static_cast<uint32_t>(kDetachKey)) {
            ended = AttachOutcome{0, "Detached from node " + std::to_string(node_) + "; the call goes on."};
          } else if (!key.empty() && door_.Send(link::Type::kKey, key) == LinkPeer::Sent::kFailed) {
            ended = Ended();
          }
          return !ended;
        });
    if (ended) return ended;
    if (taken == ConsoleTerminal::Taken::kHungUp) return AttachOutcome{0, ""};
    return std::nullopt;
  }

  LinkPeer door_;
  int node_;
  ConsoleTerminal terminal_;
  ScreenModel screen_;
};

std::optional<link::NodeStatus> AskNode(int node) {
  FileDescriptor connection = ConnectNodeSocket(NodeSocketName(node));
  if (connection.Get() < 0) return std::nullopt;
  std::optional<LinkPeer> door = Greeted(std::move(connection), link::Purpose::kWho);
  if (!door) return std::nullopt;
  std::optional<link::Message> answer = NextWithin(*door, kAnswerWithinMs);
  if (!answer || answer->type != link::Type::kStatus) return std::nullopt;
  return link::ParseStatus(answer->payload);
}

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Nodes whose socket a door answers on; a stale socket refuses at once.
std::vector<int> NodesWithSockets() {
  std::vector<int> nodes;
  const std::unique_ptr<DIR, CloseDir> dir(opendir("."));
  if (!dir) return nodes;
  while (const dirent* entry = readdir(dir.get())) {
    if (std::optional<int> node = NodeOfSocketName(entry->d_name)) nodes.push_back(*node);
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

}  // namespace

AttachOutcome AttachConsole(const std::string& dir, int node) {
  std::string problem;
  if (!EnterDir(dir, problem)) return {1, problem};
  FileDescriptor connection = ConnectNodeSocket(NodeSocketName(node));
  if (connection.Get() < 0) return {1, NoDoorText(node)};
  std::optional<LinkPeer> door = Greeted(std::move(connection), link::Purpose::kAttach);
  if (!door) return {1, "The door on node " + std::to_string(node) + " closed the connection."};
  std::optional<link::Message> first = NextWithin(*door, kAnswerWithinMs);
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
  AttachSession session(std::move(*door), node, std::move(view));
  return session.Run(std::move(*first));
}

std::vector<NodeAnswer> AskPlayingNodes(const std::string& dir, std::string& problem) {
  std::vector<NodeAnswer> answers;
  if (!EnterDir(dir, problem)) return answers;
  for (int node : NodesWithSockets()) {
    std::optional<link::NodeStatus> status = AskNode(node);
    if (status || DoorAnswers(NodeSocketName(node))) answers.push_back({node, status});
  }
  return answers;
}

std::string WhoLine(const NodeAnswer& answer) {
  char node[16];
  std::snprintf(node, sizeof node, "Node %-4d ", answer.node);
  if (!answer.status) return std::string(node) + "(the door does not answer)";
  std::string name = answer.status->call.name.substr(0, link::kMostNameLength);
  name.resize(link::kMostNameLength, ' ');
  char rest[64];
  std::snprintf(rest, sizeof rest, " %5d min left  %s", answer.status->call.minutes_left,
                answer.status->console_attached ? "console attached" : "no console");
  return std::string(node) + Cp437ToUtf8(name) + rest;
}

}  // namespace knbox
