// The node's socket file: its name, its mode, and what a door finds at its
// place when it starts: nothing, a socket a dead door left, a live door, or
// a file that is no socket.
#include "services/link/node_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/fakes/temp_dir.h"
#include "tests/support/another_user.h"

namespace knbox {
namespace {

using testing::TempDir;
using Outcome = NodeSocketClaim::Outcome;

TEST(NodeSocket, NameOfEachNode) {
  EXPECT_EQ(NodeSocketName(1), ".knbox-node1.sock");
  EXPECT_EQ(NodeSocketName(250), ".knbox-node250.sock");
  struct Case {
    const char* name;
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
  ASSERT_EQ(claim.outcome, Outcome::kListening) << claim.why;
  struct stat info {};
  ASSERT_EQ(lstat(".knbox-node4.sock", &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(fcntl(claim.fd.Get(), F_GETFD) & FD_CLOEXEC, 0);
  const FileDescriptor client = ConnectNodeSocket(".knbox-node4.sock");
  ASSERT_GE(client.Get(), 0);
  EXPECT_NE(fcntl(client.Get(), F_GETFD) & FD_CLOEXEC, 0);
  const FileDescriptor served(accept(claim.fd.Get(), nullptr, nullptr));
  ASSERT_GE(served.Get(), 0);
  EXPECT_TRUE(PeerMayConnect(served.Get())) << "a client of the door's own user";
}

TEST(NodeSocket, ALiveDoorKeepsItsSocket) {
  TempDir dir;
  NodeSocketClaim first = ListenOnNodeSocket(NodeSocketName(2));
  ASSERT_EQ(first.outcome, Outcome::kListening) << first.why;
  NodeSocketClaim second = ListenOnNodeSocket(NodeSocketName(2));
  EXPECT_EQ(second.outcome, Outcome::kInUse);
  EXPECT_EQ(second.fd.Get(), -1);
  EXPECT_NE(second.why.find(".knbox-node2.sock"), std::string::npos) << second.why;
  EXPECT_GE(ConnectNodeSocket(".knbox-node2.sock").Get(), 0) << "the first door still answers";
}

// A door killed outright leaves its socket file with nobody listening.
TEST(NodeSocket, ASocketNobodyAnswersIsReplaced) {
  TempDir dir;
  NodeSocketClaim dead = ListenOnNodeSocket(NodeSocketName(3));
  ASSERT_EQ(dead.outcome, Outcome::kListening);
  dead.fd.Close();
  ASSERT_TRUE(TempDir::Exists(".knbox-node3.sock"));
  EXPECT_LT(ConnectNodeSocket(".knbox-node3.sock").Get(), 0);
  EXPECT_EQ(errno, ECONNREFUSED);

  NodeSocketClaim next = ListenOnNodeSocket(NodeSocketName(3));
  ASSERT_EQ(next.outcome, Outcome::kListening) << next.why;
  EXPECT_GE(ConnectNodeSocket(".knbox-node3.sock").Get(), 0);
}

TEST(NodeSocket, AFileThatIsNoSocketIsLeftAlone) {
  TempDir dir;
  TempDir::Write(".knbox-node5.sock", "the sysop's notes");
  NodeSocketClaim claim = ListenOnNodeSocket(NodeSocketName(5));
  EXPECT_EQ(claim.outcome, Outcome::kFailed);
  EXPECT_NE(claim.why.find(".knbox-node5.sock"), std::string::npos) << claim.why;
  EXPECT_EQ(TempDir::Read(".knbox-node5.sock"), "the sysop's notes");
}

// Root in the test's place: a client that became another user, on a socket
// whose mode lets it in, is still no peer to serve.
TEST(NodeSocket, AnotherUsersPeerIsNotServed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TempDir dir;
  chmod(dir.Path().c_str(), 0711);
  NodeSocketClaim claim = ListenOnNodeSocket(NodeSocketName(6));
  ASSERT_EQ(claim.outcome, Outcome::kListening) << claim.why;
  const std::string path = dir.Path() + "/.knbox-node6.sock";
  struct Case {
    const char* name;
    mode_t mode;
    bool connects;
  } cases[] = {{"mode 0600", 0600, false}, {"mode opened up", 0666, true}};
  for (const Case& c : cases) {
    chmod(path.c_str(), c.mode);
    const pid_t child = testing::ConnectAsAnotherUser(path);
    if (c.connects) {
      pollfd in{claim.fd.Get(), POLLIN, 0};
      ASSERT_EQ(poll(&in, 1, 10000), 1) << "case " << c.name;
      const FileDescriptor served(accept(claim.fd.Get(), nullptr, nullptr));
      ASSERT_GE(served.Get(), 0) << "case " << c.name;
      EXPECT_FALSE(PeerMayConnect(served.Get())) << "case " << c.name;
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), c.connects ? testing::kLetGoUnanswered : testing::kNotConnected)
        << "case " << c.name;
  }
}

TEST(NodeSocket, NoDoorNoConnection) {
  TempDir dir;
  EXPECT_LT(ConnectNodeSocket(".knbox-node9.sock").Get(), 0);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_LT(ConnectNodeSocket(std::string(200, 'x')).Get(), 0) << "a path no socket address holds";
}

}  // namespace
}  // namespace knbox
