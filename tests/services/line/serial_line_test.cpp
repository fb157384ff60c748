#include "services/line/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "services/signals.h"
#include "tests/support/loopback_tcp.h"

namespace knbox {
namespace {

using testing::ConnectedPair;
using testing::TcpPair;

constexpr int kPollSliceMs = 100;
constexpr int kDeadlineSlices = 100;

// Bytes 0 to 255, over and over, without XON and XOFF (a line with
// software flow control takes those for itself).
std::string AllBytes(size_t size) {
  std::string bytes;
  for (int value = 0; bytes.size() < size; value = (value + 1) % 256) {
    if (value != 0x11 && value != 0x13) bytes += static_cast<char>(value);
  }
  return bytes;
}

// Takes n bytes from the line, waiting for them up to a generous deadline.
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

std::string ReadFromPeer(int fd, size_t n) {
  std::string got;
  char chunk[4096];
  for (int slice = 0; got.size() < n && slice < kDeadlineSlices; ++slice) {
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, kPollSliceMs) <= 0) continue;
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    got.append(chunk, static_cast<size_t>(count));
  }
  return got;
}

void WriteToPeer(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool CloseOnExec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// Write calls of any kind this process has made; -1 where the kernel does
// not count them.
long WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

// In a child process: reads fd until `most` bytes came (or it ends, or
// nothing comes for ten seconds) and exits, closing its end; exit code 0
// when what came is `expected`.
[[noreturn]] void ReadAndLeave(int fd, size_t most, const std::string& expected) {
  std::string got;
  char chunk[65536];
  pollfd in{fd, POLLIN, 0};
  while (got.size() < most && poll(&in, 1, kPollSliceMs * kDeadlineSlices) > 0) {
    ssize_t count = read(fd, chunk, std::min(sizeof chunk, most - got.size()));
    if (count <= 0) break;
    got.append(chunk, static_cast<size_t>(count));
  }
  _exit(got == expected ? 0 : 1);
}

bool ExitedCleanly(pid_t child) {
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits until the line's descriptor reports something (data or a hang-up).
void AwaitLineEvent(SerialLine& line) {
  pollfd in{line.PollFd(), POLLIN, 0};
  poll(&in, 1, kPollSliceMs * kDeadlineSlices);
}

// The caller's line as a serial device: a pseudo-terminal whose slave COM2
// names. The test keeps its own slave descriptor to read the settings.
class DeviceLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    setenv("COM2", name, 1);
  }
  void TearDown() override {
    unsetenv("COM2");
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  std::unique_ptr<SerialLine> OpenLine() {
    auto line = MakeSerialLine();
    uint16_t status = 0;
    line->CommOpen(2, status, false);
    return line;
  }
  termios Settings() {
    termios now{};
    EXPECT_EQ(tcgetattr(slave_, &now), 0);
    return now;
  }

  int master_ = -1;
  int slave_ = -1;
};

TEST_F(DeviceLineTest, CarriesEveryByteUnchangedBothWays) {
  auto line = OpenLine();
  ASSERT_TRUE(line->IsOpen());
  std::string from_caller = "\r\n\x03\x1a\x7f" + AllBytes(600);
  WriteToPeer(master_, from_caller);
  EXPECT_EQ(ReadFromLine(*line, from_caller.size()), from_caller);

  std::string to_caller = "abc\n\r\t\x1b[2J" + AllBytes(600);
  line->CommSendText(to_caller);
  line->CommFlush();
  EXPECT_EQ(ReadFromPeer(master_, to_caller.size()), to_caller);
  EXPECT_FALSE(line->CommCarrierLost());
  EXPECT_FALSE(line->CarrierLostEventRaised());
}

TEST_F(DeviceLineTest, DtrChangesOnADeviceWithoutModemLinesLeaveTheLineWorking) {
  auto line = OpenLine();
  line->CommSetDtr(false);
  line->CommSetDtr(true);
  line->CommSendText("ATH1\r\n");
  line->CommFlush();
  EXPECT_EQ(ReadFromPeer(master_, 6), "ATH1\r\n");
  EXPECT_FALSE(line->CommCarrierLost());
}

TEST_F(DeviceLineTest, PurgeDropsWhatHasArrived) {
  auto line = OpenLine();
  WriteToPeer(master_, "junk");
  for (int slice = 0; line->CommBytesWaiting() < 4 && slice < kDeadlineSlices; ++slice) AwaitLineEvent(*line);
  ASSERT_EQ(line->CommBytesWaiting(), 4);
  line->CommPurgeInput();
  EXPECT_EQ(line->CommBytesWaiting(), 0);
  EXPECT_EQ(line->CommReadByte(), 0);
  WriteToPeer(master_, "Y");
  EXPECT_EQ(ReadFromLine(*line, 1), "Y");
}

TEST_F(DeviceLineTest, CarrierIsLostWhenTheOtherSideHangsUp) {
  auto line = OpenLine();
  close(slave_);
  slave_ = -1;
  close(master_);
  master_ = -1;
  AwaitLineEvent(*line);
  EXPECT_TRUE(line->CommCarrierLost());
  EXPECT_EQ(line->CommBytesWaiting(), 0);
  EXPECT_TRUE(line->CarrierLostEventRaised());
  line->CommSendText("nobody is there");
  EXPECT_TRUE(line->IsOpen());
}

// A burst larger than the line holds waits for the line inside its writes,
// so it goes out in blocks, not in the small pieces a busy line has room
// for at each moment (hundreds of writes for a mebibyte).
TEST_F(DeviceLineTest, ABurstGoesOutInLargeWritesAndArrivesWhole) {
  if (WriteCalls() < 0) GTEST_SKIP() << "the kernel does not count write calls here";
  auto line = OpenLine();
  const std::string text = AllBytes(1 << 20);
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) ReadAndLeave(master_, text.size(), text);
  const long before = WriteCalls();
  for (size_t at = 0; at < text.size(); at += 4096) line->CommSendText(std::string_view(text).substr(at, 4096));
  line->CommFlush();
  const long writes = WriteCalls() - before;
  EXPECT_TRUE(ExitedCleanly(reader)) << "the reader saw other bytes";
  EXPECT_FALSE(line->CarrierLostEventRaised());
  EXPECT_LE(writes, 2 * static_cast<long>(text.size() / 65536) + 2);
}

// The caller hangs up while a send waits for his line.
TEST_F(DeviceLineTest, AHangUpDuringASendLosesTheCarrier) {
  InstallSignalHandlers();
  auto line = OpenLine();
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) ReadAndLeave(master_, 65536, std::string(65536, 'x'));
  close(slave_);
  slave_ = -1;
  close(master_);
  master_ = -1;
  line->CommSendText(std::string(4 << 20, 'x'));
  EXPECT_TRUE(line->CarrierLostEventRaised());
  EXPECT_TRUE(line->CommCarrierLost());
  EXPECT_TRUE(ExitedCleanly(reader));
}

TEST_F(DeviceLineTest, ReopeningAfterCloseGivesAFreshLine) {
  auto line = OpenLine();
  line->CommClose();
  EXPECT_FALSE(line->IsOpen());
  EXPECT_EQ(line->PollFd(), -1);
  uint16_t status = 0;
  line->CommOpen(2, status, false);
  ASSERT_TRUE(line->IsOpen());
  line->CommSendText("again");
  line->CommFlush();
  EXPECT_EQ(ReadFromPeer(master_, 5), "again");
  WriteToPeer(master_, "ok");
  EXPECT_EQ(ReadFromLine(*line, 2), "ok");
}

struct BbsSettings {
  const char* name;
  speed_t speed;
  bool hang_up_on_close;
  bool local;
};
void PrintTo(const BbsSettings& c, std::ostream* out) { *out << c.name; }

class DeviceSettingsTest : public DeviceLineTest, public ::testing::WithParamInterface<BbsSettings> {};

TEST_P(DeviceSettingsTest, RawWithFlowControlWhileOpenAndRestoredAtClose) {
  const BbsSettings& bbs = GetParam();
  termios left = Settings();
  cfsetspeed(&left, bbs.speed);
  left.c_cflag = bbs.hang_up_on_close ? left.c_cflag | HUPCL : left.c_cflag & ~HUPCL;
  left.c_cflag = bbs.local ? left.c_cflag | CLOCAL : left.c_cflag & ~CLOCAL;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &left), 0);
  termios before = Settings();

  auto line = OpenLine();
  ASSERT_TRUE(line->IsOpen());
  termios open = Settings();
  EXPECT_EQ(cfgetospeed(&open), bbs.speed);
  EXPECT_EQ(open.c_cflag & (HUPCL | CLOCAL), before.c_cflag & (HUPCL | CLOCAL));
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(open.c_oflag & OPOST, 0u);
  EXPECT_EQ(open.c_iflag & (ICRNL | ISTRIP | INLCR | IGNCR), 0u);
  EXPECT_EQ(open.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

  line->CommClose();
  termios after = Settings();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << "control character " << i;
}

INSTANTIATE_TEST_SUITE_P(Bbs, DeviceSettingsTest,
                         ::testing::Values(BbsSettings{"Slow_HangUpOnClose", B2400, true, false},
                                           BbsSettings{"Fast_Local", B38400, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoLineCase {
  const char* name;
  int port;
  const char* device;  // COM3, or nullptr for none
};
void PrintTo(const NoLineCase& c, std::ostream* out) { *out << c.name; }

class NoLineTest : public ::testing::TestWithParam<NoLineCase> {
 protected:
  void TearDown() override { unsetenv("COM3"); }
};

// Nothing to talk to: the line stays closed and every operation is harmless.
TEST_P(NoLineTest, LineStaysClosed) {
  const NoLineCase& c = GetParam();
  if (c.device) setenv("COM3", c.device, 1);
  auto line = MakeSerialLine();
  uint16_t status = 4;
  line->CommOpen(c.port, status, false);
  EXPECT_FALSE(line->IsOpen());
  EXPECT_EQ(status, 4) << "the IRQ given is not an answer to change";
  EXPECT_EQ(line->PollFd(), -1);
  EXPECT_EQ(line->CommBytesWaiting(), 0);
  EXPECT_EQ(line->CommReadByte(), 0);
  EXPECT_FALSE(line->CommCarrierLost());
  line->CommSendText("lost words");
  line->CommSetDtr(false);
  line->CommPurgeInput();
  EXPECT_FALSE(line->CarrierLostEventRaised());
  line->CommClose();
}

INSTANTIATE_TEST_SUITE_P(Closed, NoLineTest,
                         ::testing::Values(NoLineCase{"PortZero", 0, nullptr},
                                           NoLineCase{"MissingDevice", 3, "/nonexistent/ttyX"},
                                           NoLineCase{"NegativePort", -1, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caller's line as a connection on descriptors: one end of a socket pair.
class DescriptorLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    peer_ = pair[0];
    door_ = pair[1];
    flags_before_ = fcntl(door_, F_GETFL);
    line_ = MakeSerialLine(door_, door_);
    line_->CommOpen(1, status_, true);
  }
  void TearDown() override {
    line_.reset();
    if (peer_ >= 0) close(peer_);
    close(door_);
  }

  int peer_ = -1;
  int door_ = -1;
  int flags_before_ = 0;
  uint16_t status_ = 0;
  std::unique_ptr<SerialLine> line_;
};

TEST_F(DescriptorLineTest, OpensWithTheFossilSignature) {
  EXPECT_EQ(status_, kFossilSignature);
  EXPECT_TRUE(line_->IsOpen());
  EXPECT_EQ(line_->PollFd(), door_);
  EXPECT_TRUE(CloseOnExec(door_));
}

TEST_F(DescriptorLineTest, CarriesEveryByteUnchangedBothWays) {
  std::string text = AllBytes(2048);
  line_->CommSendText(text);
  line_->CommFlush();
  EXPECT_EQ(ReadFromPeer(peer_, text.size()), text);
  WriteToPeer(peer_, text);
  EXPECT_EQ(ReadFromLine(*line_, text.size()), text);
  EXPECT_FALSE(line_->CarrierLostEventRaised());
}

TEST_F(DescriptorLineTest, PurgeDropsMoreThanTheBufferHolds) {
  WriteToPeer(peer_, AllBytes(10000));
  line_->CommPurgeInput();
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  WriteToPeer(peer_, "Y");
  EXPECT_EQ(ReadFromLine(*line_, 1), "Y");
}

TEST_F(DescriptorLineTest, ReadByteNeverWaits) {
  EXPECT_EQ(line_->CommReadByte(), 0);
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  EXPECT_FALSE(line_->CommCarrierLost());
}

// A text larger than the socket can hold goes out whole while the caller
// reads slowly (another process, checking every byte).
TEST_F(DescriptorLineTest, LongTextWaitsForRoomAndArrivesWhole) {
  std::string text = AllBytes(1 << 20);
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    close(door_);
    std::string got;
    char chunk[512];
    for (ssize_t count; (count = read(peer_, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<size_t>(count));
    _exit(got == text ? 0 : 1);
  }
  close(peer_);
  peer_ = -1;
  line_->CommSendText(text);
  EXPECT_FALSE(line_->CarrierLostEventRaised());
  line_->CommClose();
  shutdown(door_, SHUT_RDWR);
  int status = 0;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader saw other bytes";
}

TEST_F(DescriptorLineTest, APeerGoneDuringASendLosesTheCarrier) {
  InstallSignalHandlers();
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    close(door_);
    ReadAndLeave(peer_, 65536, std::string(65536, 'x'));
  }
  close(peer_);
  peer_ = -1;
  line_->CommSendText(std::string(4 << 20, 'x'));
  EXPECT_TRUE(line_->CarrierLostEventRaised());
  EXPECT_TRUE(line_->CommCarrierLost());
  EXPECT_TRUE(ExitedCleanly(reader));
}

// What has been taken in can be looked at and taken in one step; a peek
// shows what was counted and reads nothing more from the line.
TEST_F(DescriptorLineTest, PeekShowsWhatReadingWouldGiveAndSkipTakesIt) {
  const std::string first("ab\0cd", 5);
  WriteToPeer(peer_, first);
  for (int slice = 0; line_->CommBytesWaiting() < 5 && slice < kDeadlineSlices; ++slice) AwaitLineEvent(*line_);
  ASSERT_EQ(line_->CommBytesWaiting(), 5);
  WriteToPeer(peer_, "late");
  EXPECT_EQ(line_->CommPeekWaiting(), first);
  line_->CommSkipWaiting(3);
  EXPECT_EQ(line_->CommPeekWaiting(), "cd");
  EXPECT_EQ(line_->CommReadByte(), 'c');
  line_->CommSkipWaiting(100);
  EXPECT_EQ(line_->CommPeekWaiting(), "");
  EXPECT_EQ(ReadFromLine(*line_, 4), "late");
}

TEST_F(DescriptorLineTest, CloseRestoresTheDescriptorAndLeavesItOpen) {
  line_->CommClose();
  EXPECT_FALSE(line_->IsOpen());
  EXPECT_EQ(fcntl(door_, F_GETFL), flags_before_);
  WriteToPeer(peer_, "x");
  char byte = 0;
  pollfd in{door_, POLLIN, 0};
  ASSERT_EQ(poll(&in, 1, kPollSliceMs * kDeadlineSlices), 1);
  EXPECT_EQ(read(door_, &byte, 1), 1);
}

// Output collects in the kit: nothing reaches the caller before the flush,
// and then all of it in one write (one packet of a packet socket each).
TEST(LineOutputTest, CollectsUntilTheFlushAndGoesOutInOneWrite) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
  auto line = MakeSerialLine(pair[1], pair[1]);
  uint16_t status = 0;
  line->CommOpen(1, status, true);
  line->CommSendText("\x1b[2J");
  line->CommSendText("one screen");
  pollfd in{pair[0], POLLIN, 0};
  EXPECT_EQ(poll(&in, 1, 0), 0) << "sent before the flush";
  line->CommFlush();
  char packet[256];
  ssize_t got = recv(pair[0], packet, sizeof packet, 0);
  EXPECT_EQ(std::string(packet, got > 0 ? static_cast<size_t>(got) : 0), "\x1b[2Jone screen");
  line->CommSendText("last words");
  line->CommClose();
  got = recv(pair[0], packet, sizeof packet, MSG_DONTWAIT);
  EXPECT_EQ(std::string(packet, got > 0 ? static_cast<size_t>(got) : 0), "last words") << "the close flushes";
  close(pair[0]);
  close(pair[1]);
}

// A dead line is found when what collected is sent: the event is raised
// then, and the bytes go with the line.
TEST_F(DescriptorLineTest, FlushToAClosedPeerRaisesTheEvent) {
  InstallSignalHandlers();
  line_->CommSendText("nobody reads this");
  close(peer_);
  peer_ = -1;
  line_->CommFlush();
  EXPECT_TRUE(line_->CarrierLostEventRaised());
  EXPECT_TRUE(line_->CommCarrierLost());
}

// What the caller typed before hanging up is read before the hang-up is.
TEST_F(DescriptorLineTest, KeysSentBeforeTheHangUpAreReadFirst) {
  InstallSignalHandlers();
  WriteToPeer(peer_, "Q\r");
  close(peer_);
  peer_ = -1;
  AwaitLineEvent(*line_);
  EXPECT_EQ(line_->CommBytesWaiting(), 2);
  EXPECT_FALSE(line_->CommCarrierLost());
  EXPECT_EQ(line_->CommReadByte(), 'Q');
  EXPECT_EQ(line_->CommReadByte(), '\r');
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  EXPECT_TRUE(line_->CommCarrierLost());
  EXPECT_TRUE(line_->CarrierLostEventRaised());
}

TEST_F(DescriptorLineTest, PeerCloseLosesTheCarrier) {
  InstallSignalHandlers();
  close(peer_);
  peer_ = -1;
  EXPECT_TRUE(line_->CommCarrierLost());
  line_->CommSendText("farewell");
  EXPECT_TRUE(line_->CarrierLostEventRaised());
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
}

// The ways a caller's connection on a pipe pair or a socket goes away, and
// the kit call that finds it.
enum class Probe { kBytesWaiting, kSendText };
struct HangUpCase {
  const char* name;
  bool socket;              // else a pipe pair
  bool peer_stops_writing;  // else it stops reading
  Probe probe;
};
void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }

class HangUpTest : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpTest, RaisesTheEvent) {
  const HangUpCase& c = GetParam();
  InstallSignalHandlers();
  // Socket: door end, peer end. Pipes: door's input, peer's writer, door's
  // output, peer's reader.
  int ends[4] = {-1, -1, -1, -1};
  if (c.socket) {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  } else {
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(pipe(ends + 2), 0);
    std::swap(ends[2], ends[3]);
  }
  int in_fd = ends[0];
  int out_fd = c.socket ? ends[0] : ends[2];
  auto line = MakeSerialLine(in_fd, out_fd);
  uint16_t status = 0;
  line->CommOpen(1, status, true);
  ASSERT_EQ(status, kFossilSignature);

  if (c.socket) {
    shutdown(ends[1], SHUT_WR);
  } else {
    int& gone = ends[c.peer_stops_writing ? 1 : 3];
    close(gone);
    gone = -1;
  }
  if (c.probe == Probe::kBytesWaiting) {
    EXPECT_EQ(line->CommBytesWaiting(), 0);
  } else {
    line->CommSendText(std::string(100000, 'x'));
  }
  EXPECT_TRUE(line->CarrierLostEventRaised());
  EXPECT_TRUE(line->CommCarrierLost());

  line.reset();
  for (int fd : ends) {
    if (fd >= 0) close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, HangUpTest,
    ::testing::Values(HangUpCase{"SocketClosedWritingFoundWaiting", true, true, Probe::kBytesWaiting},
                      HangUpCase{"SocketClosedWritingFoundSending", true, true, Probe::kSendText},
                      HangUpCase{"PipeWriterGoneFoundWaiting", false, true, Probe::kBytesWaiting},
                      HangUpCase{"PipeReaderGoneFoundSending", false, false, Probe::kSendText},
                      HangUpCase{"PipeReaderGoneFoundWaiting", false, false, Probe::kBytesWaiting}),
    [](const auto& info) { return std::string(info.param.name); });

// A read end for output and a write end for input: no usable connection.
TEST(UnusableDescriptorsTest, LineStaysClosed) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  auto line = MakeSerialLine(ends[1], ends[0]);
  uint16_t status = 4;
  line->CommOpen(1, status, true);
  EXPECT_FALSE(line->IsOpen());
  EXPECT_EQ(status, 0);
  line->CommSendText("x");
  EXPECT_FALSE(line->CarrierLostEventRaised());
  close(ends[0]);
  close(ends[1]);
}

// FOSSIL mode takes the connection on standard input and output. The test
// puts its own descriptors there only while the line is in use, so its
// report still reaches the terminal.
struct StdioCase {
  const char* name;
  bool terminal;  // a pseudo-terminal, else a socket
};
void PrintTo(const StdioCase& c, std::ostream* out) { *out << c.name; }

class StdioLineTest : public ::testing::TestWithParam<StdioCase> {};

TEST_P(StdioLineTest, FossilModeUsesStandardInputAndOutput) {
  int door = -1, peer = -1;
  if (GetParam().terminal) {
    ASSERT_EQ(openpty(&peer, &door, nullptr, nullptr, nullptr), 0);
  } else {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    peer = pair[0];
    door = pair[1];
  }
  termios before{};
  bool terminal = tcgetattr(door, &before) == 0;
  fflush(stdout);
  int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO);
  dup2(door, STDIN_FILENO);
  dup2(door, STDOUT_FILENO);

  auto line = MakeSerialLine();
  uint16_t status = 0;
  line->CommOpen(1, status, true);
  bool cloexec = CloseOnExec(STDIN_FILENO) && CloseOnExec(STDOUT_FILENO);
  line->CommSendText("one\ntwo\r\n");
  line->CommFlush();
  std::string to_caller = ReadFromPeer(peer, 9);
  WriteToPeer(peer, "\r\x03q");
  std::string from_caller = ReadFromLine(*line, 3);
  line->CommClose();
  termios after{};
  tcgetattr(STDIN_FILENO, &after);

  dup2(saved_in, STDIN_FILENO);
  dup2(saved_out, STDOUT_FILENO);
  close(saved_in);
  close(saved_out);
  EXPECT_EQ(status, kFossilSignature);
  EXPECT_TRUE(cloexec);
  EXPECT_EQ(to_caller, "one\ntwo\r\n");
  EXPECT_EQ(from_caller, "\r\x03q");
  EXPECT_EQ(terminal, GetParam().terminal);
  if (terminal) {
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
  }
  close(door);
  close(peer);
}

INSTANTIATE_TEST_SUITE_P(Connections, StdioLineTest,
                         ::testing::Values(StdioCase{"Socket", false}, StdioCase{"PseudoTerminal", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hang-up signal from the BBS counts as a lost carrier; run in a child
// process so the flag it leaves does not reach other tests.
struct SignalCase {
  const char* name;
  int signal;
};
void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class HangUpSignalLineTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HangUpSignalLineTest, LosesTheCarrier) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::_Exit(2);
        auto line = MakeSerialLine(pair[1], pair[1]);
        uint16_t status = 0;
        line->CommOpen(1, status, true);
        bool before = line->CommCarrierLost() || line->CarrierLostEventRaised();
        raise(GetParam().signal);
        bool after = line->CommCarrierLost() && line->CarrierLostEventRaised() && line->CommBytesWaiting() == 0;
        std::_Exit(!before && after ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUpSignalLineTest,
                         ::testing::Values(SignalCase{"Hangup", SIGHUP}, SignalCase{"Terminate", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// A send the caller's line cannot take (nobody reads it) waits, and the
// BBS's hang-up signal ends the wait long before the minute a stalled line
// is given: a burst that waits from the start, and a flush that tries first.
struct WaitingSendCase {
  const char* name;
  int signal;
  size_t bytes;  // 64 KiB or more go out as a burst
  bool flush;
};
void PrintTo(const WaitingSendCase& c, std::ostream* out) { *out << c.name; }

class WaitingSendSignalTest : public ::testing::TestWithParam<WaitingSendCase> {};

TEST_P(WaitingSendSignalTest, EndsTheWait) {
  const WaitingSendCase& c = GetParam();
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::_Exit(2);
        const int small = 4096;
        setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        auto line = MakeSerialLine(pair[1], pair[1]);
        uint16_t status = 0;
        line->CommOpen(1, status, true);
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = c.signal;
        timer_t timer;
        itimerspec soon{};
        soon.it_value.tv_nsec = 100'000'000;
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || timer_settime(timer, 0, &soon, nullptr) != 0) {
          std::_Exit(2);
        }
        const auto start = std::chrono::steady_clock::now();
        line->CommSendText(std::string(c.bytes, 'x'));
        if (c.flush) line->CommFlush();
        const bool soon_enough = std::chrono::steady_clock::now() - start < std::chrono::seconds(30);
        std::_Exit(line->CarrierLostEventRaised() && soon_enough ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, WaitingSendSignalTest,
                         ::testing::Values(WaitingSendCase{"HangupInABurst", SIGHUP, 4 << 20, false},
                                           WaitingSendCase{"TerminateInABurst", SIGTERM, 4 << 20, false},
                                           WaitingSendCase{"HangupInAFlush", SIGHUP, 60000, true},
                                           WaitingSendCase{"TerminateInAFlush", SIGTERM, 60000, true}),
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
