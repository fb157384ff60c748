// The node's socket file: its name, its mode, what a door finds at its
// place when it starts (nothing, a socket a dead door left, a live door, a
// file that is no socket, another user's socket or link), and which sockets
// either end trusts enough to connect to.
#include "services/link/node_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <filesystem>

#include "services/user_name.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/another_user.h"

namespace knbox {
namespace {

using testing::TempDir;

// NodeOfSocketName takes back just the names NodeSocketName would write. A leading zero, a sign or
// anything after .sock gives no node, and 65535 is the highest number it accepts.
TEST(NodeSocket, NameOfEachNode) {
  EXPECT_EQ(NodeSocketName(1), ".knbox-node1.sock");
  EXPECT_EQ(NodeSocketName(250), ".knbox-node250.sock");
  struct Case {
    const char* name;
    // Empty when the file name is not that of a node's socket.
    std::optional<int> node;
  } cases[] = {
      {".knbox-node1.sock", 1},
      {".knbox-node65535.sock", 65535},
      {".knbox-node65536.sock", {}},
      {".knbox-node.sock", {}},
      {".knbox-node01.sock", {}},
      {".knbox-node1.sock~", {}},
      {"knbox-node1.sock", {}},
      {".knbox-node-1.sock", {}},
      {".knbox-node1x.sock", {}},
      {".knbox-node123456.sock", {}},
      {"DOOR.SYS", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NodeOfSocketName(c.name), c.node) << "case " << c.name;
}

TEST(NodeSocket, ListensPrivately) {
  TempDir dir;
  NodeSocketClaim claim = ListenOnNodeSocket(NodeSocketName(4));
  ASSERT_EQ(claim.outcome, NodeSocketClaim::Outcome::kListening) << claim.why;
  struct stat info {};
  // lstat looks at the entry itself, so a symbolic link at this place would not pass for the
  // socket it points to.
  ASSERT_EQ(lstat(".knbox-node4.sock", &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // The mask leaves the permission bits. 0600 keeps other users out, because connecting to a
  // socket file needs write permission on it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Close-on-exec keeps the listening socket out of programs the process starts. An inherited copy
  // would go on listening after the door closed its own.
  EXPECT_NE(fcntl(claim.fd.Get(), F_GETFD) & FD_CLOEXEC, 0);
  // Succeeds before accept is called: the kernel queues the connection on the listening socket.
  const FileDescriptor client = ConnectNodeSocket(".knbox-node4.sock");
  ASSERT_GE(client.Get(), 0);
  EXPECT_NE(fcntl(client.Get(), F_GETFD) & FD_CLOEXEC, 0);
  // The peer check needs the accepted descriptor, since the listening one has no client behind it.
  const FileDescriptor served(accept(claim.fd.Get(), nullptr, nullptr));
  ASSERT_GE(served.Get(), 0);
  EXPECT_TRUE(PeerMayConnect(served.Get())) << "a client of the door's own user";
}

TEST(NodeSocket, ALiveDoorKeepsItsSocket) {
  TempDir dir;
  // Must stay in scope to the end of the test: its open descriptor is what makes this door a live
  // one.
  NodeSocketClaim first = ListenOnNodeSocket(NodeSocketName(2));
  ASSERT_EQ(first.outcome, NodeSocketClaim::Outcome::kListening) << first.why;
  NodeSocketClaim second = ListenOnNodeSocket(NodeSocketName(2));
  EXPECT_EQ(second.outcome, NodeSocketClaim::Outcome::kInUse);
  EXPECT_EQ(second.fd.Get(), -1);
  EXPECT_NE(second.why.find(".knbox-node2.sock"), std::string::npos) << second.why;
  // Finding a live door must not cost that door its file. Had the second claim removed the path,
  // this connection would fail.
  EXPECT_GE(ConnectNodeSocket(".knbox-node2.sock").Get(), 0) << "the first door still answers";
}

// A door killed outright leaves its socket file with nobody listening.
TEST(NodeSocket, ASocketNobodyAnswersIsReplaced) {
  TempDir dir;
  NodeSocketClaim dead = ListenOnNodeSocket(NodeSocketName(3));
  ASSERT_EQ(dead.outcome, NodeSocketClaim::Outcome::kListening);
  // Closing the descriptor does not remove the file, so what is left is the same as after a killed
  // door.
  dead.fd.Close();
  ASSERT_TRUE(TempDir::Exists(".knbox-node3.sock"));
  EXPECT_LT(ConnectNodeSocket(".knbox-node3.sock").Get(), 0);
  // ECONNREFUSED tells a dead door's socket from a missing one, which gives ENOENT. Nothing that
  // may set errno belongs between the connect and this line.
  EXPECT_EQ(errno, ECONNREFUSED);

  NodeSocketClaim next = ListenOnNodeSocket(NodeSocketName(3));
  ASSERT_EQ(next.outcome, NodeSocketClaim::Outcome::kListening) << next.why;
  EXPECT_GE(ConnectNodeSocket(".knbox-node3.sock").Get(), 0);
}

// Only a socket may be replaced. An ordinary file under the name makes the claim fail, and its
// content is read back to show it was neither removed nor written over.
TEST(NodeSocket, AFileThatIsNoSocketIsLeftAlone) {
  TempDir dir;
  TempDir::Write(".knbox-node5.sock", "the sysop's notes");
  NodeSocketClaim claim = ListenOnNodeSocket(NodeSocketName(5));
  EXPECT_EQ(claim.outcome, NodeSocketClaim::Outcome::kFailed);
  EXPECT_NE(claim.why.find(".knbox-node5.sock"), std::string::npos) << claim.why;
  EXPECT_EQ(TempDir::Read(".knbox-node5.sock"), "the sysop's notes");
}

// Root in the test's place: a client that became another user, on a socket
// whose mode lets it in, is still no peer to serve.
TEST(NodeSocket, AnotherUsersPeerIsNotServed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TempDir dir;
  // Lets other users pass through the directory without listing it, so that whether the client
  // gets in depends on the socket's own mode.
  chmod(dir.Path().c_str(), 0711);
  NodeSocketClaim claim = ListenOnNodeSocket(NodeSocketName(6));
  ASSERT_EQ(claim.outcome, NodeSocketClaim::Outcome::kListening) << claim.why;
  const std::string path = dir.Path() + "/.knbox-node6.sock";
  struct Case {
    const char* name;
    mode_t mode;
    bool connects;
  } cases[] = {{"mode 0600", 0600, false}, {"mode opened up", 0666, true}};
  // Mode 0600 stops the other user at connect. Mode 0666 lets him in, and then PeerMayConnect has
  // to turn him away by who he is.
  for (const Case& c : cases) {
    chmod(path.c_str(), c.mode);
    const pid_t child = testing::ConnectAsAnotherUser(path);
    if (c.connects) {
      // Waits at most ten seconds for the client, where accept might otherwise block for good if
      // it never came.
      pollfd in{claim.fd.Get(), POLLIN, 0};
      ASSERT_EQ(poll(&in, 1, 10000), 1) << "case " << c.name;
      const FileDescriptor served(accept(claim.fd.Get(), nullptr, nullptr));
      ASSERT_GE(served.Get(), 0) << "case " << c.name;
      EXPECT_FALSE(PeerMayConnect(served.Get())) << "case " << c.name;
    }
    // By now served has gone out of scope and closed the connection, so the child sees it end
    // without an answer and can exit. Its exit code tells which of the two happened to it.
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), c.connects ? testing::kLetGoUnanswered : testing::kNotConnected)
        << "case " << c.name;
  }
}

// What ConnectToDoor finds at the path, with the words the sysop is given;
// nothing at all reaches a socket that is not trusted.
struct DoorCase {
  const char* name;
  // Sets up what is to be found at path, and runs inside the case's own directory before the
  // connection is tried.
  std::function<void(const std::string& path)> put;
  DoorConnection::Outcome outcome;
  std::string why;  // a part of it
};

void ExpectDoorCases(const std::vector<DoorCase>& cases) {
  for (const DoorCase& c : cases) {
    // A new directory for each case, so that nothing an earlier one left at the path is found
    // again.
    TempDir dir;
    const std::string path = NodeSocketName(1);
    c.put(path);
    const DoorConnection door = ConnectToDoor(path);
    EXPECT_EQ(door.outcome, c.outcome) << "case " << c.name << ": " << door.why;
    // A descriptor comes back exactly when the outcome is kConnected; any other outcome must leave
    // none open.
    EXPECT_EQ(door.fd.Get() >= 0, c.outcome == DoorConnection::Outcome::kConnected) << "case " << c.name;
    // An empty why is found in any text, so the cases that connect check no words here.
    EXPECT_NE(door.why.find(c.why), std::string::npos) << "case " << c.name << ": " << door.why;
  }
}

using Outcome = DoorConnection::Outcome;

TEST(NodeSocket, OnlyATrustedSocketIsConnectedTo) {
  const std::string me = UserName(geteuid());
  // Holds the claims beyond the lambda that makes them. A claim dropped there would close its
  // socket, and the live door would turn into a dead one. The dead door case below relies on just
  // that: it throws its claim away at once.
  std::vector<NodeSocketClaim> kept;
  auto live = [&](const std::string& path) { kept.push_back(ListenOnNodeSocket(path)); };
  ExpectDoorCases({
      {"nothing there", [](const std::string&) {}, Outcome::kNoDoor, ".knbox-node1.sock: No such file or directory"},
      {"a door of our own", live, Outcome::kConnected, ""},
      {"a dead door's socket", [](const std::string& path) { ListenOnNodeSocket(path); }, Outcome::kNoDoor,
       ".knbox-node1.sock: Connection refused"},
      {"a file", [](const std::string& path) { TempDir::Write(path, "notes"); }, Outcome::kNotSocket,
       ".knbox-node1.sock is there and is not a socket"},
      {"a link to a door of our own",
       [&](const std::string& path) {
         // The link leads to a live door of the same user, which would be accepted under its own
         // name. The refusal can therefore come only from the link.
         live("door.sock");
         symlink("door.sock", path.c_str());
       },
       Outcome::kUntrusted, ".knbox-node1.sock is a symbolic link made by user " + me + ": not followed"},
  });
}

// Root in the test's place, nobody as the other local user.
TEST(NodeSocket, AnotherUsersSocketIsNotTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  using At = testing::AnotherUsersSocket::At;
  // Declared out here because the socket must go on listening after put has returned, until the
  // loop below has checked what it received.
  std::unique_ptr<testing::AnotherUsersSocket> theirs;
  auto planted = [&](At at) {
    // at is captured by value, since planted has returned by the time this lambda runs. theirs is
    // captured by reference, so the socket lands in the variable above.
    return [&theirs, at](const std::string& path) {
      // Lets the other user create his socket or link in a directory that belongs to root.
      chmod(".", 0777);
      theirs = std::make_unique<testing::AnotherUsersSocket>(path, at);
      ASSERT_TRUE(theirs->Listening());
    };
  };
  const std::vector<DoorCase> cases = {
      {"his socket", planted(At::kPath), Outcome::kUntrusted,
       ".knbox-node1.sock belongs to user nobody, not root: not trusted"},
      {"his link to his socket", planted(At::kLinkAtPath), Outcome::kUntrusted,
       ".knbox-node1.sock is a symbolic link made by user nobody: not followed"},
      {"his door on a file of root's",
       [&](const std::string& path) {
         // With the file given to root, its owner no longer tells against it. What is left to
         // refuse is the process listening behind it, as the expected words say.
         planted(At::kPath)(path);
         ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
       },
       Outcome::kUntrusted, "the door listening on .knbox-node1.sock runs as user nobody, not root: not trusted"},
      {"the door of the play directory's owner",
       [&](const std::string& path) {
         // Here the socket file and the listening process are both nobody's, as in the first case,
         // which is refused. Only the owner of the directory differs, and that is enough to have
         // the door accepted.
         planted(At::kPath)(path);
         ASSERT_EQ(chown(".", testing::kNobody, testing::kNobody), 0);
       },
       Outcome::kConnected, ""},
  };
  // Cases go in one at a time, so that what the other user received can be read while his socket
  // still exists. The reset then ends it before the next case plants its own.
  for (const DoorCase& c : cases) {
    ExpectDoorCases({c});
    EXPECT_EQ(theirs->Received(), "") << "case " << c.name << ": nothing was sent to him";
    theirs.reset();
  }
}

// A door starting on the node leaves another user's socket or link where
// it is and connects to neither.
TEST(NodeSocket, ADoorLeavesAnotherUsersSocketAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  using At = testing::AnotherUsersSocket::At;
  struct Case {
    const char* name;
    At at;
    std::string why;
  } cases[] = {
      {"his socket", At::kPath, ".knbox-node2.sock belongs to user nobody, not root: not trusted"},
      {"his link", At::kLinkAtPath, ".knbox-node2.sock is a symbolic link made by user nobody: not followed"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    chmod(".", 0777);
    testing::AnotherUsersSocket theirs(NodeSocketName(2), c.at);
    ASSERT_TRUE(theirs.Listening()) << "case " << c.name;
    // The inode number is kept to compare later: a socket removed and made again under the same
    // name would usually show a different one. lstat takes the link's own number, not its
    // target's.
    struct stat before {};
    ASSERT_EQ(lstat(".knbox-node2.sock", &before), 0);
    const NodeSocketClaim claim = ListenOnNodeSocket(NodeSocketName(2));
    // kForeign sets this apart from kInUse, where a live door of the user's own holds the node,
    // and from the kFailed given for an ordinary file.
    EXPECT_EQ(claim.outcome, NodeSocketClaim::Outcome::kForeign) << "case " << c.name;
    EXPECT_EQ(claim.why, c.why) << "case " << c.name;
    struct stat after {};
    ASSERT_EQ(lstat(".knbox-node2.sock", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "case " << c.name << ": left where it was";
    EXPECT_EQ(theirs.Received(), "") << "case " << c.name;
  }
}

TEST(NodeSocket, NoDoorNoConnection) {
  TempDir dir;
  EXPECT_LT(ConnectNodeSocket(".knbox-node9.sock").Get(), 0);
  EXPECT_EQ(errno, ENOENT);
  // A Unix socket address has a fixed path field, 108 bytes on Linux, so 200 characters cannot
  // fit. The call has to fail and not connect to a shortened path.
  EXPECT_LT(ConnectNodeSocket(std::string(200, 'x')).Get(), 0) << "a path no socket address holds";
}

}  // namespace
}  // namespace knbox
