#include "services/sysop_notice.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/fakes/temp_dir.h"
#include "tests/support/file_size_limit.h"

namespace knbox {
namespace {

using testing::TempDir;

class SysopNoticeTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(SysopNoticeTest, AppendLogLineCreatesAndAppends) {
  EXPECT_TRUE(AppendLogLine("KNBOX.LOG", "first"));
  EXPECT_TRUE(AppendLogLine("KNBOX.LOG", "second"));
  EXPECT_EQ(TempDir::Read("KNBOX.LOG"), "first\nsecond\n");
  // An append into a folder that does not exist reports false.
  EXPECT_FALSE(AppendLogLine("NOFOLDER/KNBOX.LOG", "lost"));
}

// A line the disk takes only in part is taken back off again, so the next
// node's line never joins a torn one.
TEST_F(SysopNoticeTest, ALineCutShortIsTakenBack) {
  ASSERT_TRUE(AppendLogLine("KNBOX.LOG", "old"));
  EXPECT_EQ(testing::WriteWithSizeLimit(10,
                                        [] {
                                          if (!AppendLogLine("KNBOX.LOG", "a line longer than the room left"))
                                            Fail(kDiskFull);
                                        }),
            kDiskFull);
  EXPECT_EQ(TempDir::Read("KNBOX.LOG"), "old\n");
}

// Another user who may write the play directory could point the log anywhere.
TEST_F(SysopNoticeTest, ALinkIsNeverWrittenThrough) {
  TempDir::Write("outside", "the sysop's own text");
  ASSERT_EQ(symlink("outside", "KNBOX.LOG"), 0);
  ASSERT_EQ(symlink("nowhere", "OTHER.LOG"), 0);
  EXPECT_FALSE(AppendLogLine("KNBOX.LOG", "lost"));
  EXPECT_FALSE(AppendLogLine("OTHER.LOG", "lost"));
  EXPECT_EQ(TempDir::Read("outside"), "the sysop's own text");
  EXPECT_FALSE(TempDir::Exists("nowhere"));
}

// A log renamed away between lines (as a rotation does) gets no more lines;
// the next line starts a new file.
TEST_F(SysopNoticeTest, ARotatedLogStartsAfresh) {
  ASSERT_TRUE(AppendLogLine("KNBOX.LOG", "old"));
  std::rename("KNBOX.LOG", "KNBOX.LOG.1");
  ASSERT_TRUE(AppendLogLine("KNBOX.LOG", "new"));
  EXPECT_EQ(TempDir::Read("KNBOX.LOG.1"), "old\n");
  EXPECT_EQ(TempDir::Read("KNBOX.LOG"), "new\n");
}

// Nodes log at once: every line arrives whole, each once.
TEST_F(SysopNoticeTest, LinesOfManyProcessesNeverInterleave) {
  constexpr int kProcesses = 6, kLines = 300;
  std::array<pid_t, kProcesses> children{};
  for (int p = 0; p < kProcesses; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      for (int i = 0; i < kLines; ++i) {
        AppendLogLine("KNBOX.LOG", "node " + std::to_string(p) + " line " + std::to_string(i) + " " +
                                       std::string(static_cast<size_t>(100 + i * 7 % 3000), '.'));
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string log = TempDir::Read("KNBOX.LOG");
  std::set<std::string> seen;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "a torn last line";
    const std::string line = log.substr(at, end - at);
    int p = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "node %d line %d ", &p, &i), 2) << line.substr(0, 40);
    EXPECT_EQ(line, "node " + std::to_string(p) + " line " + std::to_string(i) + " " +
                        std::string(static_cast<size_t>(100 + i * 7 % 3000), '.'));
    seen.insert(line);
    at = end + 1;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kProcesses * kLines));
}

TEST_F(SysopNoticeTest, StderrIsFoundAmongTheDescriptors) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int saved = dup(STDERR_FILENO);
  dup2(pair[0], STDERR_FILENO);
  // The leading -1 is no descriptor at all; it must not keep the search from reaching the match
  // behind it.
  const std::array<int, 2> with_line = {-1, pair[0]};
  // The peer is a different socket, although connected to the one on stderr, so it must not count
  // as a match.
  const std::array<int, 1> other_end = {pair[1]};
  const bool found = StderrIsOneOf(with_line);
  const bool found_other = StderrIsOneOf(other_end);
  // Stderr is put back before the checks, so nothing written to it from here on goes into the
  // socket.
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(pair[0]);
  close(pair[1]);
  EXPECT_TRUE(found);
  EXPECT_FALSE(found_other);
}

}  // namespace
}  // namespace knbox
