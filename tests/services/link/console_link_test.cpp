// The door's console with its node socket, over a headless console: what an
// attached client is sent and what it may send, the one-console rule, the
// answers to --who, and the socket's life with the door's, from the moment
// the door serves its node.
#include "services/link/console_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "services/clock.h"
#include "services/file_descriptor.h"
#include "services/link/console_protocol.h"
#include "services/link/node_socket.h"
#include "tests/fakes/fake_console.h"
#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

using namespace std::string_literals;
using testing::TempDir;

constexpr auto kDeadline = std::chrono::seconds(10);

// The sysop's end, driven by the test: each wait lets the door's console
// take its turn, as the door's input loop would.
class TestClient {
 public:
  // Connects at once, without a turn of the door: the listening socket queues the connection until
  // the door takes it.
  TestClient(LocalConsole& door, const std::string& path) : door_(door), connection_(ConnectNodeSocket(path)) {}
  bool Connected() const { return connection_.Get() >= 0; }
  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(send(connection_.Get(), bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  }
  // Has to be the first message on a connection; the door drops a client that sends a key before
  // it.
  void Hello(link::Purpose purpose) {
    SendRaw(link::Encode(link::Type::kHello, link::HelloPayload({link::kVersion, purpose})));
  }
  void Key(const std::string& key) { SendRaw(link::Encode(link::Type::kKey, key)); }

  // The next message from the door; nothing when the door closed the connection.
  std::optional<link::Message> Next() {
    // Door and client run in the same thread, so a blocking read here would wait for ever: each
    // round gives the door a turn, then polls for 10 ms at most.
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < give_up) {
      // The reader is asked before closed_, so messages that came in together with the close are
      // still handed out before nothing is returned.
      if (std::optional<link::Message> message = reader_.Next()) return message;
      if (closed_) return std::nullopt;
      door_.AfterWait();
      door_.KeyWaiting();
      door_.Refresh();
      pollfd in{connection_.Get(), POLLIN, 0};
      if (poll(&in, 1, 10) != 1) continue;
      char buffer[8192];
      const ssize_t got = recv(connection_.Get(), buffer, sizeof buffer, 0);
      if (got <= 0) {
        closed_ = true;
      } else {
        reader_.Feed(std::string_view(buffer, static_cast<size_t>(got)));
      }
    }
    // Running out of time is a failure of its own; a close by the door returns the same nothing
    // without one.
    ADD_FAILURE() << "no message from the door";
    return std::nullopt;
  }

  // The door closes the connection without a message.
  bool ClosedByDoor() { return !Next() && closed_; }

 private:
  LocalConsole& door_;
  FileDescriptor connection_;
  link::MessageReader reader_ = link::ReaderForClient();
  bool closed_ = false;
};

// The key the door reads next, within the deadline.
std::string KeyAtDoor(LocalConsole& console) {
  const auto give_up = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < give_up) {
    // Tries for a key before waiting, as one may have been taken in on an earlier turn. AfterWait
    // then lets the console read what the poll announced. At the deadline the empty string fails
    // the caller's comparison.
    std::string key = console.ReadKey();
    if (!key.empty()) return key;
    pollfd in{console.PollFd(), POLLIN, 0};
    poll(&in, 1, 10);
    console.AfterWait();
  }
  return "";
}

bool Readable(int fd) {
  pollfd in{fd, POLLIN, 0};
  return poll(&in, 1, 0) == 1;
}

// A play directory of its own, and in it the door of most tests: headless,
// serving node 3 for JOHN DOE. What the doors told the sysop is in told.
class ConsoleLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console = DoorOnNode(3);
    console->ShowCallStatus({3, "JOHN DOE", 42});
  }
  // A door's console over own, serving node's socket as a door's start-up does.
  std::unique_ptr<LocalConsole> DoorOnNode(int node, std::unique_ptr<LocalConsole> own = MakeHeadlessConsole()) {
    std::unique_ptr<LocalConsole> door = MakeLinkedConsole(std::move(own));
    // Empty when there is nothing to tell the sysop. A reason does not stop the door: it is
    // returned all the same and runs without the socket.
    const std::string why = door->ServeNode(node);
    if (!why.empty()) told.push_back(why);
    return door;
  }
  // The path is relative, so it relies on the test's directory being the current one. The client
  // has said no hello yet.
  std::unique_ptr<TestClient> Client() { return std::make_unique<TestClient>(*console, ".knbox-node3.sock"); }
  std::unique_ptr<TestClient> Attach() {
    auto client = Client();
    client->Hello(link::Purpose::kAttach);
    return client;
  }

  // Declared first so that it goes last: the console is destroyed before it and still finds its
  // socket to remove.
  TempDir dir;
  std::vector<std::string> told;
  std::unique_ptr<LocalConsole> console;
};

TEST_F(ConsoleLinkTest, AttachedClientGetsTheWholeScreenThenWhatChanges) {
  // Eight characters written from column 5 leave the cursor at column 13. PutCell on the last row
  // does not move it, as the cursor checks below show.
  console->Screen().WriteDevice("\x1b[2;5H\x1b[1;33;44mHELLO \xcd\xcd");
  console->Screen().PutCell(25, 71, '5', 0x70);
  console->Refresh();
  auto client = Attach();
  std::optional<link::Message> first = client->Next();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->type, link::Type::kScreen);
  ScreenModel seen;
  ASSERT_TRUE(link::ApplyScreen(first->payload, seen));
  EXPECT_EQ(first->payload.size(), 3 + kScreenRows * link::kRowPayload) << "all 25 rows";
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // ASSERT stops at the first cell that differs instead of reporting the whole screen.
      ASSERT_EQ(seen.Cell(row, column), console->Screen().Cell(row, column)) << row << "," << column;
    }
  }
  EXPECT_EQ(seen.CursorRow(), 2);
  EXPECT_EQ(seen.CursorColumn(), 13);

  console->Screen().WriteDevice("\x1b[10;1Hbye");
  console->Refresh();
  std::optional<link::Message> change = client->Next();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->payload.size(), 3 + link::kRowPayload) << "row 10 only";
  ASSERT_TRUE(link::ApplyScreen(change->payload, seen));
  EXPECT_EQ(seen.RowText(10).substr(0, 3), "bye");
  EXPECT_EQ(seen.CursorColumn(), 4);

  console->Screen().SetCursor(5, 5);
  console->Refresh();
  change = client->Next();
  ASSERT_TRUE(change);
  // With no row changed only the three leading bytes are sent, the cursor's row and column first.
  EXPECT_EQ(change->payload, "\x05\x05\x01"s) << "the cursor alone";

  console->Bell();
  change = client->Next();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->type, link::Type::kBell);
}

TEST_F(ConsoleLinkTest, KeysFromTheClientReachTheDoorInOrder) {
  auto client = Attach();
  // The first screen shows that the door has taken the hello, so Attached can be asked.
  ASSERT_TRUE(client->Next());
  EXPECT_TRUE(console->Attached()) << "a headless door has a console while one is attached";
  // An extended key is a zero byte and a scan code, so the literal needs the s suffix to keep the
  // second byte.
  client->Key("\0\x48"s);
  client->Key("y");
  EXPECT_EQ(KeyAtDoor(*console), "\0\x48"s);
  EXPECT_EQ(KeyAtDoor(*console), "y");
  client->Key("z");
  console->AfterWait();
  // Makes sure the key is in the door's hands before the flush; a flush with the z still on its
  // way would prove nothing.
  ASSERT_TRUE(console->KeyWaiting());
  console->FlushKeyboard();
  EXPECT_EQ(console->ReadKey(), "");
}

TEST_F(ConsoleLinkTest, OneConsoleAtATime) {
  auto first = Attach();
  // Waiting for the screen settles who holds the console before the second client asks.
  ASSERT_TRUE(first->Next());
  auto second = Attach();
  std::optional<link::Message> refusal = second->Next();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->type, link::Type::kRefused);
  EXPECT_EQ(refusal->payload, "Node 3 already has a console attached.");
  EXPECT_TRUE(second->ClosedByDoor());

  // Closes the first client's connection. The door learns of it during the turns that
  // third->Next() gives it.
  first.reset();
  auto third = Attach();
  std::optional<link::Message> screen = third->Next();
  ASSERT_TRUE(screen) << "the console is free again once the first one detached";
  EXPECT_EQ(screen->type, link::Type::kScreen);
}

TEST_F(ConsoleLinkTest, WhoIsAnsweredAndLetGo) {
  struct Case {
    const char* name;
    bool attached;
  } cases[] = {{"no console", false}, {"a console attached", true}};
  for (const Case& c : cases) {
    // Lives for one round of the loop, so its console stays attached while who asks and is gone
    // before the next case.
    std::unique_ptr<TestClient> attached;
    if (c.attached) {
      attached = Attach();
      ASSERT_TRUE(attached->Next()) << "case " << c.name;
    }
    auto who = Client();
    who->Hello(link::Purpose::kWho);
    std::optional<link::Message> answer = who->Next();
    ASSERT_TRUE(answer) << "case " << c.name;
    ASSERT_EQ(answer->type, link::Type::kStatus) << "case " << c.name;
    std::optional<link::NodeStatus> status = link::ParseStatus(answer->payload);
    ASSERT_TRUE(status) << "case " << c.name;
    EXPECT_EQ(status->call.node, 3) << "case " << c.name;
    EXPECT_EQ(status->call.name, "JOHN DOE") << "case " << c.name;
    EXPECT_EQ(status->call.minutes_left, 42) << "case " << c.name;
    EXPECT_EQ(status->console_attached, c.attached) << "case " << c.name;
    EXPECT_TRUE(who->ClosedByDoor()) << "case " << c.name;
  }
  console->ShowCallStatus({3, "JOHN DOE", 37});
  auto who = Client();
  who->Hello(link::Purpose::kWho);
  std::optional<link::Message> answer = who->Next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(link::ParseStatus(answer->payload)->call.minutes_left, 37) << "the minutes as last counted";
}

// A --who in a process of its own: exit code 0 once the door named JOHN DOE.
[[noreturn]] void AskWho(const std::string& path) {
  // Ends the child by signal after 20 s, so it cannot linger on a door that never answers.
  alarm(20);
  const FileDescriptor connection = ConnectNodeSocket(path);
  const std::string hello = link::Encode(link::Type::kHello, link::HelloPayload({link::kVersion, link::Purpose::kWho}));
  if (connection.Get() < 0 || send(connection.Get(), hello.data(), hello.size(), 0) < 0) _exit(2);
  link::MessageReader reader = link::ReaderForClient();
  for (;;) {
    if (std::optional<link::Message> answer = reader.Next()) {
      // _exit leaves without running the exit handlers copied from the test process by fork. The
      // codes tell the failures apart: 2 for no connection or hello, 3 for a wrong name, 4 for a
      // close before the answer.
      _exit(link::ParseStatus(answer->payload)->call.name == "JOHN DOE" ? 0 : 3);
    }
    char buffer[256];
    const ssize_t got = recv(connection.Get(), buffer, sizeof buffer, 0);
    if (got <= 0) _exit(4);
    reader.Feed(std::string_view(buffer, static_cast<size_t>(got)));
  }
}

// The door's waits outside its input loop (a lock, the probe) answer the
// socket while they wait; a key sent meanwhile stays for the door.
TEST_F(ConsoleLinkTest, WaitsOutsideTheInputLoopAnswerWho) {
  auto attached = Attach();
  ASSERT_TRUE(attached->Next());
  attached->Key("k");
  // The client needs its own process, because the test's thread is held inside Wait and could not
  // drive one.
  const pid_t who = fork();
  if (who == 0) AskWho(".knbox-node3.sock");
  std::unique_ptr<Clock> clock = MakeSystemClock();
  // Stays -1 if the child is never reaped. WIFEXITED is then false, as the low seven bits are 127
  // and not 0.
  int status = -1;
  const auto give_up = std::chrono::steady_clock::now() + kDeadline;
  while (waitpid(who, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < give_up) {
    console->Wait(*clock, {}, 100);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "no answer while the door waited";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(console->ReadKey(), "k") << "the key waits for the door";
}

TEST_F(ConsoleLinkTest, ClientsThatBreakTheRulesAreDropped) {
  struct Case {
    const char* name;
    // One of the two is filled in each case: bytes sent in place of a hello, or bytes sent after a
    // proper attach.
    std::string before_hello;
    std::string after_hello;
  } cases[] = {
      {"a key before its hello", link::Encode(link::Type::kKey, "a"), ""},
      {"another version", link::Encode(link::Type::kHello, "\x09\x01"), ""},
      {"garbage", "GET / HTTP/1.0\r\n\r\n", ""},
      {"a hello that says nothing", link::Encode(link::Type::kHello, "\x01\x07"), ""},
      {"too long a key", "", link::Encode(link::Type::kKey, std::string(40, 'k'))},
      {"a screen from the client", "", link::Encode(link::Type::kScreen, "\x01\x01\x01")},
      {"a second hello", "", link::Encode(link::Type::kHello, link::HelloPayload({}))},
  };
  for (const Case& c : cases) {
    auto client = Client();
    if (c.before_hello.empty()) {
      client->Hello(link::Purpose::kAttach);
      std::optional<link::Message> screen = client->Next();
      ASSERT_TRUE(screen) << "case " << c.name;
      client->SendRaw(c.after_hello);
    } else {
      client->SendRaw(c.before_hello);
    }
    std::optional<link::Message> message;
    // Passes over screens still on their way, up to the refusal or the close. After a close Next
    // goes on returning nothing, so the check below holds in both cases.
    while ((message = client->Next()) && message->type != link::Type::kRefused) {
    }
    EXPECT_FALSE(client->Next()) << "case " << c.name << ": the door let the client go";
    EXPECT_EQ(console->ReadKey(), "") << "case " << c.name;
  }
  auto good = Attach();
  std::optional<link::Message> screen = good->Next();
  ASSERT_TRUE(screen) << "after them all a good client is served";
  EXPECT_EQ(screen->type, link::Type::kScreen);
}

TEST_F(ConsoleLinkTest, SilentConnectionsCannotPileUp) {
  std::vector<std::unique_ptr<TestClient>> silent;
  for (int i = 0; i < 20; ++i) {
    silent.push_back(Client());
    ASSERT_TRUE(silent.back()->Connected()) << i;
    // A turn after each connection lets the door take it in, so the silent ones are held by the
    // door and do not just queue up at the socket.
    console->AfterWait();
    console->KeyWaiting();
  }
  auto client = Attach();
  std::optional<link::Message> screen = client->Next();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->type, link::Type::kScreen);
  EXPECT_TRUE(silent.front()->ClosedByDoor()) << "the oldest silent one made room";
}

TEST_F(ConsoleLinkTest, NothingWakesTheDoorWhileNobodyComes) {
  ASSERT_GE(console->PollFd(), 0);
  console->Refresh();
  EXPECT_FALSE(Readable(console->PollFd()));
  auto client = Client();
  ASSERT_TRUE(client->Connected());
  EXPECT_TRUE(Readable(console->PollFd())) << "a connection wakes the door's wait";
  client->Hello(link::Purpose::kAttach);
  // Works off the connection and the hello; once the client's traffic is taken in the descriptor
  // must fall quiet, or the door's loop would spin.
  ASSERT_TRUE(client->Next());
  console->AfterWait();
  console->KeyWaiting();
  EXPECT_FALSE(Readable(console->PollFd())) << "an attached client that sends nothing";
}

TEST_F(ConsoleLinkTest, TheSocketLivesAsLongAsTheConsole) {
  EXPECT_TRUE(TempDir::Exists(".knbox-node3.sock"));
  console.reset();
  EXPECT_FALSE(TempDir::Exists(".knbox-node3.sock"));
  EXPECT_TRUE(told.empty());
}

// A sysop's client in a process of its own, as the shell needs: it attaches,
// presses F5, and when the door asks for the shell says it has ended.
[[noreturn]] void ClientThatRunsTheShell(const std::string& path) {
  const FileDescriptor connection = ConnectNodeSocket(path);
  const int fd = connection.Get();
  if (fd < 0) _exit(2);
  const std::string hello = link::Encode(link::Type::kHello, link::HelloPayload({}));
  const std::string f5 = link::Encode(link::Type::kKey, "\0\x3f"s);
  // Hello and key go in one send, so the door may get both messages in a single read.
  if (send(fd, (hello + f5).data(), hello.size() + f5.size(), 0) < 0) _exit(3);
  link::MessageReader reader = link::ReaderForClient();
  bool asked = false;
  for (;;) {
    while (std::optional<link::Message> message = reader.Next()) {
      if (message->type != link::Type::kRunShell) continue;
      asked = true;
      const std::string ended = link::Encode(link::Type::kShellEnded);
      if (send(fd, ended.data(), ended.size(), 0) < 0) _exit(4);
    }
    char buffer[8192];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    // The door closing the connection is the normal end, and a success only if the shell was asked
    // for before it.
    if (got <= 0) _exit(asked ? 0 : 5);
    reader.Feed(std::string_view(buffer, static_cast<size_t>(got)));
  }
}

TEST_F(ConsoleLinkTest, TheShellRunsWhereItsKeyWasPressed) {
  auto own = std::make_unique<testing::FakeConsole>();
  // Kept from before the move. It stays valid while the door, which owns the console from then on,
  // exists.
  testing::FakeConsole& terminal = *own;
  std::unique_ptr<LocalConsole> door = DoorOnNode(1, std::move(own));
  door->ShowCallStatus({1, "SAM", 10});
  const pid_t client = fork();
  if (client == 0) ClientThatRunsTheShell(".knbox-node1.sock");

  EXPECT_EQ(KeyAtDoor(*door), "\0\x3f"s) << "F5 from the attached client";
  // Goes to the client because the last key read came from there. The same key from the terminal
  // sends the next shell to the terminal.
  EXPECT_TRUE(door->RunShell());
  EXPECT_EQ(terminal.shells, 0) << "the shell ran on the client's terminal";

  terminal.PressScan(0x3F);
  EXPECT_EQ(KeyAtDoor(*door), "\0\x3f"s) << "F5 at the door's own terminal";
  EXPECT_TRUE(door->RunShell());
  EXPECT_EQ(terminal.shells, 1) << "the shell ran on the door's own terminal";

  // Must come before waitpid: the client stays in its loop until the connection closes, and
  // waitpid would block for as long.
  door.reset();
  int status = -1;
  waitpid(client, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the client was asked for the shell once the door ended";
}

TEST_F(ConsoleLinkTest, NoSocketUntilTheNodeIsServed) {
  std::unique_ptr<LocalConsole> door = MakeLinkedConsole(MakeHeadlessConsole());
  door->Refresh();
  door->ShowCallStatus({1, "SAM", 10});
  EXPECT_FALSE(door->Attached());
  EXPECT_FALSE(TempDir::Exists(".knbox-node1.sock")) << "the call's status alone serves nothing";
  // Node 0 gets no socket, and that is no error to tell.
  EXPECT_EQ(door->ServeNode(0), "");
  EXPECT_FALSE(TempDir::Exists(".knbox-node0.sock"));
  EXPECT_EQ(door->ServeNode(1), "");
  EXPECT_TRUE(TempDir::Exists(".knbox-node1.sock"));
}

TEST_F(ConsoleLinkTest, AFileInTheSocketsPlaceIsNamedToTheSysop) {
  TempDir::Write(".knbox-node5.sock", "the sysop's notes");
  std::unique_ptr<LocalConsole> door = DoorOnNode(5);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], ".knbox-node5.sock is there and is not a socket: this call cannot be attached");
}

TEST_F(ConsoleLinkTest, ASecondDoorOnTheNodeRunsWithoutTheSocket) {
  std::unique_ptr<LocalConsole> first = DoorOnNode(2);
  first->ShowCallStatus({2, "FIRST", 10});
  std::unique_ptr<LocalConsole> second = DoorOnNode(2);
  second->ShowCallStatus({2, "SECOND", 10});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("node 2"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(".knbox-node2.sock"), std::string::npos) << told[0];
  second.reset();
  EXPECT_TRUE(TempDir::Exists(".knbox-node2.sock")) << "the second door leaves the first one's socket";
  // Driven over the first door, so an answer shows that its socket still works after the second
  // has gone.
  TestClient who(*first, ".knbox-node2.sock");
  who.Hello(link::Purpose::kWho);
  std::optional<link::Message> answer = who.Next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(link::ParseStatus(answer->payload)->call.name, "FIRST");
}

}  // namespace
}  // namespace knbox
