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
#include "services/console/pc_keys.h"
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
// Doors asked together by --who, each on a descriptor of its own: well
// inside the usual limit of 1024 open files.
constexpr size_t kMostAskedAtOnce = 256;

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

std::string NoDoorText(int node, const std::string& why) {
  return "No door is running on node " + std::to_string(node) + " here (" + why + ").";
}

std::string NoAnswerText(int node) {
  return "The door on node " + std::to_string(node) +
         " did not answer: it serves its own user only, and nobody while its own console runs a shell.";
}

// The key that asks the door for a shell on this terminal.
bool IsShellKey(const std::string& key) { return key.size() == 2 && key[0] == '\0' && key[1] == scan::kF5; }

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

  // What came with the first message is taken before the first wait.
  AttachOutcome Run(link::Message first) {
    if (!Take(first) || !TakeAll()) return Broken();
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
      // Only a shell the sysop asked for here with F5 is run.
      case link::Type::kRunShell:
        if (shells_asked_ == 0) return false;
        --shells_asked_;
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
          } else if (IsShellKey(key)) {
            ++shells_asked_;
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
  // F5s typed here that the door has not yet answered with a shell.
  int shells_asked_ = 0;
};

// Questions to many doors at once; each door answers between two passes
// of its input loop, or in a pause.
class WhoQuestions {
 public:
  explicit WhoQuestions(std::vector<NodeAnswer>& answers) : answers_(answers) {}

  // Asks node's door, or notes why it is not asked.
  void Ask(int node) {
    DoorConnection door = ConnectToDoor(NodeSocketName(node));
    switch (door.outcome) {
      case DoorConnection::Outcome::kConnected:
        if (std::optional<LinkPeer> asked = Greeted(std::move(door.fd), link::Purpose::kWho)) {
          asking_.push_back({node, std::move(*asked)});
        } else {
          answers_.push_back({.node = node});
        }
        return;
      case DoorConnection::Outcome::kBusy:
        answers_.push_back({.node = node});
        return;
      case DoorConnection::Outcome::kUntrusted:
        answers_.push_back({.node = node, .refused = door.why});
        return;
      case DoorConnection::Outcome::kNoDoor:
      case DoorConnection::Outcome::kNotSocket:
        return;
    }
  }

  // Every door asked has answered, or the time for answers has passed.
  void AwaitAnswers() {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kAnswerWithinMs);
    while (!asking_.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
      if (left.count() <= 0) break;
      std::vector<pollfd> fds;
      for (const Asking& asking : asking_) fds.push_back({asking.door.Fd(), POLLIN, 0});
      if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) <= 0) continue;
      for (size_t i = fds.size(); i-- > 0;) {
        if (fds[i].revents != 0 && Answered(asking_[i])) asking_.erase(asking_.begin() + static_cast<ptrdiff_t>(i));
      }
    }
    for (const Asking& asking : asking_) answers_.push_back({.node = asking.node});
    asking_.clear();
  }

 private:
  struct Asking {
    int node;
    LinkPeer door;
  };

  // Takes what the door sent; true once it answered or went away.
  bool Answered(Asking& asking) {
    const LinkPeer::Received received = asking.door.Receive();
    if (std::optional<link::Message> answer = asking.door.Next()) {
      std::optional<link::NodeStatus> status;
      if (answer->type == link::Type::kStatus) status = link::ParseStatus(answer->payload);
      answers_.push_back({.node = asking.node, .status = status});
      return true;
    }
    if (received != LinkPeer::Received::kClosed && !asking.door.Broken()) return false;
    answers_.push_back({.node = asking.node});
    return true;
  }

  std::vector<NodeAnswer>& answers_;
  std::vector<Asking> asking_;
};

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
  DoorConnection connection = ConnectToDoor(NodeSocketName(node));
  switch (connection.outcome) {
    case DoorConnection::Outcome::kNoDoor:
    case DoorConnection::Outcome::kNotSocket:
      return {1, NoDoorText(node, connection.why)};
    case DoorConnection::Outcome::kBusy:
      return {1, NoAnswerText(node)};
    case DoorConnection::Outcome::kUntrusted:
      return {1, "Not attached to node " + std::to_string(node) + ": " + connection.why + "."};
    case DoorConnection::Outcome::kConnected:
      break;
  }
  std::optional<LinkPeer> door = Greeted(std::move(connection.fd), link::Purpose::kAttach);
  if (!door) return {1, "The door on node " + std::to_string(node) + " closed the connection."};
  std::optional<link::Message> first = NextWithin(*door, kAnswerWithinMs);
  if (!first) return {1, NoAnswerText(node)};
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
  const std::vector<int> nodes = NodesWithSockets();
  WhoQuestions questions(answers);
  for (size_t first = 0; first < nodes.size(); first += kMostAskedAtOnce) {
    const size_t end = std::min(nodes.size(), first + kMostAskedAtOnce);
    for (size_t i = first; i < end; ++i) questions.Ask(nodes[i]);
    questions.AwaitAnswers();
  }
  std::sort(answers.begin(), answers.end(), [](const NodeAnswer& a, const NodeAnswer& b) { return a.node < b.node; });
  return answers;
}

std::string WhoLine(const NodeAnswer& answer) {
  char node[16];
  std::snprintf(node, sizeof node, "Node %-4d ", answer.node);
  if (!answer.refused.empty()) return std::string(node) + "(not asked: " + answer.refused + ")";
  if (!answer.status) return std::string(node) + "(the door does not answer)";
  std::string name = answer.status->call.name.substr(0, link::kMostNameLength);
  name.resize(link::kMostNameLength, ' ');
  char rest[64];
  std::snprintf(rest, sizeof rest, " %5d min left  %s", answer.status->call.minutes_left,
                answer.status->console_attached ? "console attached" : "no console");
  return std::string(node) + Cp437ToUtf8(name) + rest;
}

}  // namespace knbox
