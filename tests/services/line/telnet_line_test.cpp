// The caller's line on a telnet socket the BBS leaves open: a real TCP
// connection over the loopback, taken over by the serial kit.
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "services/line/serial_line.h"
#include "tests/support/loopback_tcp.h"

namespace knbox {
namespace {

using testing::ConnectedPair;
using testing::TcpPair;

// A hundred slices of 100 ms make the longest wait 10 s; a wait ends early as soon as its bytes
// are there.
constexpr int kPollSliceMs = 100;
constexpr int kDeadlineSlices = 100;
const std::string kGreeting("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00\xFF\xFD\x1F", 15);

// Takes at most n bytes and leaves the rest in the socket for the next read. At the deadline, the
// end of the connection or an error it returns what it has, so the test fails on the comparison
// instead of hanging.
std::string ReadFromPeer(int fd, size_t n) {
  std::string got;
  char chunk[4096];
  for (int slice = 0; got.size() < n && slice < kDeadlineSlices; ++slice) {
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, kPollSliceMs) <= 0) continue;
    ssize_t count = read(fd, chunk, std::min(sizeof chunk, n - got.size()));
    if (count <= 0) break;
    got.append(chunk, static_cast<size_t>(count));
  }
  return got;
}

// Whatever the peer has been sent so far, without waiting for more.
std::string Pending(int fd) {
  std::string got;
  char chunk[4096];
  pollfd in{fd, POLLIN, 0};
  // A closed connection also counts as readable; the read then gives 0 and ends the loop.
  while (poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    got.append(chunk, static_cast<size_t>(count));
  }
  return got;
}

void WriteToPeer(int fd, const std::string& bytes) {
  // ASSERT_EQ returns from this helper only, and the test goes on after a failed write.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string ReadFromLine(SerialLine& line, size_t n) {
  std::string got;
  for (int slice = 0; got.size() < n && slice < kDeadlineSlices; ++slice) {
    while (got.size() < n && line.CommBytesWaiting() > 0) got += static_cast<char>(line.CommReadByte());
    if (got.size() == n) break;
    // Waits on the descriptor only when the line has no byte to give, since bytes the line has
    // already taken in would not make the descriptor readable again.
    pollfd in{line.PollFd(), POLLIN, 0};
    poll(&in, 1, kPollSliceMs);
  }
  return got;
}

// Polls the line until it notices the carrier is gone, up to the deadline.
bool AwaitCarrierLoss(SerialLine& line) {
  for (int slice = 0; slice < kDeadlineSlices; ++slice) {
    // Asks for the count first and looks at the event only when it is 0, so input still to be read
    // holds back the answer.
    if (line.CommBytesWaiting() == 0 && line.CarrierLostEventRaised()) return true;
    pollfd in{line.PollFd(), POLLIN, 0};
    poll(&in, 1, kPollSliceMs);
  }
  return false;
}

class TelnetLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pair_ = ConnectedPair();
    ASSERT_GE(pair_.door, 0);
    flags_before_ = fcntl(pair_.door, F_GETFL);
    line_ = MakeSerialLine();
    ASSERT_TRUE(line_->CommOpenInherited(pair_.door, InheritedLine::kTelnetSocket));
    // Takes the greeting off the caller's end, so what a test reads there next is its own traffic.
    ASSERT_EQ(ReadFromPeer(pair_.caller, kGreeting.size()), kGreeting);
  }
  void TearDown() override {
    // The line goes first, while the descriptor it was lent is still open. It leaves an inherited
    // socket open when it closes, so the fixture closes both ends itself.
    line_.reset();
    if (pair_.caller >= 0) close(pair_.caller);
    close(pair_.door);
  }

  TcpPair pair_;
  int flags_before_ = 0;
  std::unique_ptr<SerialLine> line_;
};

TEST_F(TelnetLineTest, TakesTheSocketOver) {
  EXPECT_TRUE(line_->IsOpen());
  EXPECT_EQ(line_->PollFd(), pair_.door);
  EXPECT_NE(fcntl(pair_.door, F_GETFD) & FD_CLOEXEC, 0) << "a sysop's shell must not inherit it";
  EXPECT_FALSE(line_->CommCarrierLost());
}

TEST_F(TelnetLineTest, TheDoorReadsOnlyKeysAndTheClientGetsItsAnswers) {
  using namespace std::string_literals;
  WriteToPeer(pair_.caller,
              "\xFF\xFD\x01\xFF\xFD\x03"
              "b\xFF\xFB\x18"
              "1\r\0"
              "\xFF\xFA\x18\x00"
              "ANSI\xFF\xF0"
              "\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0"
              "2\r\n"s);
  // Five keys: b, 1, CR, 2, CR. The NUL and the LF behind the CRs are dropped, which is also why
  // nothing is left waiting afterwards.
  EXPECT_EQ(ReadFromLine(*line_, 5), "b1\r2\r");
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  EXPECT_EQ(ReadFromPeer(pair_.caller, 3), "\xFF\xFE\x18") << "terminal type refused";
  EXPECT_EQ(line_->Terminal().columns, 80) << "the window size asked for";
  EXPECT_EQ(line_->Terminal().rows, 25);
}

// A peek shows the caller's bytes as the door reads them, the telnet
// commands taken out.
TEST_F(TelnetLineTest, PeekShowsTheKeysDecoded) {
  WriteToPeer(pair_.caller,
              "a\xFF\xFF"
              "b\xFF\xF1"
              "c");
  for (int slice = 0; line_->CommBytesWaiting() < 4 && slice < kDeadlineSlices; ++slice) {
    pollfd in{line_->PollFd(), POLLIN, 0};
    poll(&in, 1, kPollSliceMs);
  }
  EXPECT_EQ(line_->CommPeekWaiting(),
            "a\xFF"
            "bc");
  // Skips decoded bytes: these two, a and 0xFF, were three on the wire.
  line_->CommSkipWaiting(2);
  EXPECT_EQ(line_->CommReadByte(), 'b');
  EXPECT_EQ(line_->CommPeekWaiting(), "c");
}

TEST_F(TelnetLineTest, SendsIacDoubledAndEverythingElseAsIs) {
  line_->CommSendText("\xCD\xFF\r\n\x1B[0m");
  line_->CommFlush();
  // CD, FF twice, CR, LF and the four bytes of the escape sequence make 9, one more than
  // CommSendText was given.
  EXPECT_EQ(ReadFromPeer(pair_.caller, 9), "\xCD\xFF\xFF\r\n\x1B[0m");
}

TEST_F(TelnetLineTest, PurgeAnswersNegotiationButDropsKeys) {
  WriteToPeer(pair_.caller, "xyz\xFF\xFB\x18");
  pollfd in{pair_.door, POLLIN, 0};
  // Waits on the socket itself, so the bytes have arrived but the line has not read them when the
  // purge comes.
  poll(&in, 1, kPollSliceMs * kDeadlineSlices);
  line_->CommPurgeInput();
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  EXPECT_EQ(ReadFromPeer(pair_.caller, 3), "\xFF\xFE\x18");
}

TEST_F(TelnetLineTest, ReopeningTheSameSocketDoesNotGreetAgain) {
  line_->CommClose();
  EXPECT_EQ(fcntl(pair_.door, F_GETFL), flags_before_) << "the BBS's flags come back";
  EXPECT_NE(fcntl(pair_.door, F_GETFD), -1) << "the socket stays open";
  ASSERT_TRUE(line_->CommOpenInherited(pair_.door, InheritedLine::kTelnetSocket));
  line_->CommSendText("k");
  line_->CommFlush();
  // A second greeting would put 0xFF in front of the k.
  EXPECT_EQ(ReadFromPeer(pair_.caller, 1), "k");
  EXPECT_EQ(Pending(pair_.caller), "");
}

int NoDelay(int fd) {
  int value = -1;
  socklen_t length = sizeof value;
  getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length);
  return value;
}

// Output goes out only when flushed, so a short one must not then wait for
// the Nagle delay; the BBS gets its socket back as it left it.
TEST_F(TelnetLineTest, SendsWithoutTheNagleDelayWhileTheDoorHasTheSocket) {
  EXPECT_NE(NoDelay(pair_.door), 0);
  line_->CommSendText("held");
  EXPECT_EQ(Pending(pair_.caller), "") << "nothing goes before the flush";
  line_->CommFlush();
  EXPECT_EQ(ReadFromPeer(pair_.caller, 4), "held");
  line_->CommClose();
  EXPECT_EQ(NoDelay(pair_.door), 0);
}

// How a caller's telnet connection ends.
struct HangUpCase {
  // Becomes part of the test's name, where GoogleTest takes only letters, digits and underscores.
  const char* name;
  bool reset;  // an abortive close (RST) instead of an orderly one (FIN)
};

class TelnetHangUpTest : public TelnetLineTest, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(TelnetHangUpTest, LosesTheCarrier) {
  if (GetParam().reset) {
    // Linger switched on with a time of 0 makes close drop the connection with an RST.
    linger abort{1, 0};
    setsockopt(pair_.caller, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  close(pair_.caller);
  // Keeps TearDown from closing a descriptor number that may by then belong to something else.
  pair_.caller = -1;
  EXPECT_TRUE(AwaitCarrierLoss(*line_));
  EXPECT_TRUE(line_->CommCarrierLost());
  // Sending into the dead connection must neither end the process nor clear the event.
  line_->CommSendText("anyone there?");
  EXPECT_TRUE(line_->CarrierLostEventRaised());
}

INSTANTIATE_TEST_SUITE_P(Ways, TelnetHangUpTest,
                         ::testing::Values(HangUpCase{"Close", false}, HangUpCase{"Reset", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace knbox
