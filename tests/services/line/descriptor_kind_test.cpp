/*
 * Checks three questions about descriptors: what kind of object one refers to and whether it can
 * carry a caller, whether the process was started at a terminal, and how much written output the
 * other end has yet to read. Real sockets, pipes and pseudo-terminals are opened for this, so the
 * answers come from the kernel. The terminal test runs in child processes, because it changes the
 * session and standard input.
 */
#include "services/line/descriptor_kind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "services/file_descriptor.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/loopback_tcp.h"

namespace knbox {
namespace {

TEST(DescriptorKindOf, TellsWhatABbsMayHandTheDoor) {
  testing::TempDir dir;
  testing::TempDir::Write("DOOR.SYS", "COM1:\r\n");
  int pair[2], pipe_ends[2], master = -1, slave = -1;
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const testing::TcpPair tcp = testing::ConnectedPair();
  std::vector<FileDescriptor> owned;
  // The table below holds bare numbers, so these owners have to stay in scope until its loop is
  // done.
  for (int fd : {pair[0], pair[1], pipe_ends[0], pipe_ends[1], master, slave, tcp.caller, tcp.door}) {
    owned.emplace_back(fd);
  }
  const FileDescriptor file(open("DOOR.SYS", O_RDONLY));
  const FileDescriptor null_device(open("/dev/null", O_RDONLY));
  const FileDescriptor folder(open(".", O_RDONLY | O_DIRECTORY));
  const struct {
    const char* name;
    int fd;
    DescriptorKind kind;
    const char* words;
    bool carries;
  } cases[] = {
      {"Unix socket", pair[0], DescriptorKind::kUnixSocket, "a Unix socket", true},
      {"TCP socket", tcp.door, DescriptorKind::kTcpSocket, "a TCP socket", true},
      {"pipe", pipe_ends[0], DescriptorKind::kPipe, "a pipe", true},
      {"pseudo-terminal", slave, DescriptorKind::kPseudoTerminal, "a pseudo-terminal", true},
      {"regular file", file.Get(), DescriptorKind::kRegularFile, "a regular file", false},
      {"/dev/null", null_device.Get(), DescriptorKind::kNullDevice, "/dev/null", false},
      {"folder", folder.Get(), DescriptorKind::kDirectory, "a folder", false},
      {"not open", 9999, DescriptorKind::kNotOpen, "not open", false},
      {"no descriptor", -1, DescriptorKind::kNotOpen, "not open", false},
  };
  // Both -1 and a number that was never opened must give kNotOpen; the 9999 row relies on the
  // process having no descriptor that high.
  for (const auto& c : cases) {
    const DescriptorKind kind = DescriptorKindOf(c.fd);
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(DescriptorKindName(kind), c.words) << c.name;
    EXPECT_EQ(CanCarryACaller(kind), c.carries) << c.name;
  }
}

// A BBS starts a door as the leader of a session of its own (or with no
// terminal); a shell's command is not its session's leader.
TEST(StartedAtATerminal, ASessionLeaderIsABbsDoorAndItsChildASysopsCommand) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  close(slave);
  // Without a controlling terminal after setsid, the leader gains one by opening the slave by
  // name. The forked child inherits that session and descriptor 0 but has its own process ID, so
  // it is no leader. Exit code 0 needs both answers: false from the leader, true from its child.
  EXPECT_EXIT(
      {
        setsid();
        const int terminal = open(name, O_RDWR);  // the session's controlling terminal
        dup2(terminal, 0);
        const bool leader_says = StartedAtATerminal();
        const pid_t child = fork();
        if (child == 0) std::_Exit(StartedAtATerminal() ? 0 : 1);
        int status = 1;
        waitpid(child, &status, 0);
        std::_Exit(!leader_says && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The master stays open until the child has exited, since closing it earlier would hang up the
  // slave.
  close(master);
}

// What the other end has not taken yet, where the kernel can tell.
TEST(OutputStillQueued, CountsWhatTheOtherEndHasNotRead) {
  int pair[2], pipe_ends[2], master = -1, slave = -1;
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::vector<FileDescriptor> owned;
  for (int fd : {pair[0], pair[1], pipe_ends[0], pipe_ends[1], master, slave}) owned.emplace_back(fd);
  const struct {
    const char* name;
    int writer, reader;
  } cases[] = {{"Unix socket", pair[0], pair[1]}, {"pipe", pipe_ends[1], pipe_ends[0]}};
  for (const auto& c : cases) {
    EXPECT_EQ(OutputStillQueued(c.writer), 0) << c.name;
    ASSERT_EQ(write(c.writer, "farewell", 8), 8);
    // Linux can count a Unix socket's queue in buffer memory, so this asks for more than zero, not
    // exactly 8. An empty answer becomes 0 and fails.
    EXPECT_GT(OutputStillQueued(c.writer).value_or(0), 0) << c.name;
    char got[16];
    ASSERT_EQ(read(c.reader, got, sizeof got), 8);
    EXPECT_EQ(OutputStillQueued(c.writer), 0) << c.name;
  }
  // No value differs from 0, which means everything was read.
  EXPECT_FALSE(OutputStillQueued(slave).has_value()) << "a pseudo-terminal cannot tell";
}

}  // namespace
}  // namespace knbox
