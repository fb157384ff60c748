// The caller's connection on a descriptor the BBS leaves open: a telnet
// socket (a real TCP connection over the loopback) or a serial device.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "services/line/serial_line.h"

namespace knbox {
namespace {

constexpr int kPollSliceMs = 100;
constexpr int kDeadlineSlices = 100;
const std::string kGreeting("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00", 12);

// Both ends of a TCP connection over the loopback.
struct TcpPair {
  int caller = -1;
  int door = -1;
};

TcpPair ConnectedPair() {
  TcpPair pair;
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return pair;
  }
  pair.caller = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(pair.caller, reinterpret_cast<sockaddr*>(&address), length) == 0) {
    pair.door = accept(listener, nullptr, nullptr);
  }
  close(listener);
  return pair;
}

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
  while (poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    got.append(chunk, static_cast<size_t>(count));
  }
  return got;
}

void WriteToPeer(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string ReadFromLine(SerialLine& line, size_t n) {
  std::string got;
  for (int slice = 0; got.size() < n && slice < kDeadlineSlices; ++slice) {
    while (got.size() < n && line.CommBytesWaiting() > 0) got += static_cast<char>(line.CommReadByte());
    if (got.size() == n) break;
    pollfd in{line.PollFd(), POLLIN, 0};
    poll(&in, 1, kPollSliceMs);
  }
  return got;
}

// Polls the line until it notices the carrier is gone, up to the deadline.
bool AwaitCarrierLoss(SerialLine& line) {
  for (int slice = 0; slice < kDeadlineSlices; ++slice) {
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
    ASSERT_EQ(ReadFromPeer(pair_.caller, kGreeting.size()), kGreeting);
  }
  void TearDown() override {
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
              "b\xFF\xFB\x1F"
              "1\r\0"
              "\xFF\xFA\x18\x00"
              "ANSI\xFF\xF0"
              "2\r\n"s);
  EXPECT_EQ(ReadFromLine(*line_, 5), "b1\r2\r");
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  EXPECT_EQ(ReadFromPeer(pair_.caller, 3), "\xFF\xFE\x1F") << "window size refused";
}

TEST_F(TelnetLineTest, SendsIacDoubledAndEverythingElseAsIs) {
  line_->CommSendText("\xCD\xFF\r\n\x1B[0m");
  line_->CommFlush();
  EXPECT_EQ(ReadFromPeer(pair_.caller, 9), "\xCD\xFF\xFF\r\n\x1B[0m");
}

TEST_F(TelnetLineTest, PurgeAnswersNegotiationButDropsKeys) {
  WriteToPeer(pair_.caller, "xyz\xFF\xFB\x18");
  pollfd in{pair_.door, POLLIN, 0};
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
  const char* name;
  bool reset;  // an abortive close (RST) instead of an orderly one (FIN)
};

class TelnetHangUpTest : public TelnetLineTest, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(TelnetHangUpTest, LosesTheCarrier) {
  if (GetParam().reset) {
    linger abort{1, 0};
    setsockopt(pair_.caller, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  close(pair_.caller);
  pair_.caller = -1;
  EXPECT_TRUE(AwaitCarrierLoss(*line_));
  EXPECT_TRUE(line_->CommCarrierLost());
  line_->CommSendText("anyone there?");
  EXPECT_TRUE(line_->CarrierLostEventRaised());
}

INSTANTIATE_TEST_SUITE_P(Ways, TelnetHangUpTest,
                         ::testing::Values(HangUpCase{"Close", false}, HangUpCase{"Reset", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Descriptors that do not carry what the BBS said they would.
TEST(InheritedLineTest, RefusesDescriptorsOfTheWrongKind) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  TcpPair tcp = ConnectedPair();
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int closed = dup(pipe_ends[0]);
  close(closed);
  const struct {
    const char* name;
    int fd;
    InheritedLine kind;
    bool taken;
  } cases[] = {
      {"no descriptor", -1, InheritedLine::kTelnetSocket, false},
      {"closed descriptor", closed, InheritedLine::kTelnetSocket, false},
      {"pipe as a socket", pipe_ends[0], InheritedLine::kTelnetSocket, false},
      {"terminal as a socket", slave, InheritedLine::kTelnetSocket, false},
      {"socket as a serial device", tcp.door, InheritedLine::kSerialDevice, false},
      {"pipe as a serial device", pipe_ends[0], InheritedLine::kSerialDevice, false},
      {"closed serial device", closed, InheritedLine::kSerialDevice, false},
      {"socket", tcp.door, InheritedLine::kTelnetSocket, true},
      {"terminal", slave, InheritedLine::kSerialDevice, true},
  };
  for (const auto& c : cases) {
    auto line = MakeSerialLine();
    EXPECT_EQ(line->CommOpenInherited(c.fd, c.kind), c.taken) << c.name;
    EXPECT_EQ(line->IsOpen(), c.taken) << c.name;
  }
  for (int fd : {pipe_ends[0], pipe_ends[1], tcp.caller, tcp.door, master, slave}) close(fd);
}

// A serial device the BBS left open: raw, no telnet, the settings given back.
TEST(InheritedLineTest, SerialDeviceCarriesBytesUnchanged) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  auto line = MakeSerialLine();
  ASSERT_TRUE(line->CommOpenInherited(slave, InheritedLine::kSerialDevice));
  line->CommSendText("\xFF\xCD\r\n");
  line->CommFlush();
  EXPECT_EQ(ReadFromPeer(master, 4), "\xFF\xCD\r\n");
  WriteToPeer(master, std::string("\xFF\xFB\x18\r\0", 5));
  EXPECT_EQ(ReadFromLine(*line, 5), std::string("\xFF\xFB\x18\r\0", 5));
  line->CommClose();
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "the device's settings come back";
  EXPECT_NE(fcntl(slave, F_GETFD), -1) << "the device stays open";
  close(master);
  close(slave);
}

}  // namespace
}  // namespace knbox
