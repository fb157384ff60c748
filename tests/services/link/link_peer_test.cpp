// One end of a link connection over a socket pair whose other side the
// test holds: messages arrive in pieces and are told apart from a close,
// each end takes only what its other end sends, and what a connection
// cannot take now waits, in order, until an end that stops reading is let
// go.
#include "services/link/link_peer.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <string>

namespace knbox {
namespace {

using namespace std::string_literals;
using Received = LinkPeer::Received;
using Sent = LinkPeer::Sent;

// A peer on one side of a socket pair; the test writes and reads the other.
class LinkPeerTest : public ::testing::Test {
 protected:
  LinkPeer Pair(LinkPeer (*end)(FileDescriptor)) {
    int fds[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
    other = FileDescriptor(fds[1]);
    return end(FileDescriptor(fds[0]));
  }
  void Write(const std::string& bytes) {
    ASSERT_EQ(send(other.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // Everything the peer has sent that the other side can read now.
  std::string ReadAll() {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = recv(other.Get(), buffer, sizeof buffer, 0)) > 0;) bytes.append(buffer, size_t(got));
    return bytes;
  }

  FileDescriptor other;
};

TEST_F(LinkPeerTest, AMessageInPiecesThenTheClose) {
  LinkPeer door = Pair(LinkPeer::DoorsEnd);
  EXPECT_EQ(door.Receive(), Received::kNothing);
  const std::string key = link::Encode(link::Type::kKey, "\0\x48"s);
  Write(key.substr(0, 2));
  EXPECT_EQ(door.Receive(), Received::kSome);
  EXPECT_FALSE(door.Next()) << "not all of it yet";
  Write(key.substr(2));
  EXPECT_EQ(door.Receive(), Received::kSome);
  std::optional<link::Message> message = door.Next();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->type, link::Type::kKey);
  EXPECT_EQ(message->payload, "\0\x48"s);
  other.Close();
  EXPECT_EQ(door.Receive(), Received::kClosed);
  EXPECT_FALSE(door.Broken());
}

TEST_F(LinkPeerTest, EachEndTakesWhatItsOtherEndSends) {
  struct Case {
    const char* name;
    LinkPeer (*end)(FileDescriptor);
    link::Type type;
    bool taken;
  } cases[] = {
      {"a key at the door", LinkPeer::DoorsEnd, link::Type::kKey, true},
      {"a screen at the door", LinkPeer::DoorsEnd, link::Type::kScreen, false},
      {"a bell at the client", LinkPeer::ClientsEnd, link::Type::kBell, true},
      {"a key at the client", LinkPeer::ClientsEnd, link::Type::kKey, false},
  };
  for (const Case& c : cases) {
    LinkPeer peer = Pair(c.end);
    Write(link::Encode(c.type, c.type == link::Type::kKey ? "k" : ""));
    EXPECT_EQ(peer.Receive(), Received::kSome) << "case " << c.name;
    EXPECT_EQ(peer.Next().has_value(), c.taken) << "case " << c.name;
    EXPECT_EQ(peer.Broken(), !c.taken) << "case " << c.name;
  }
}

// A screen as the door sends one whole: the largest message there is.
std::string WholeScreen() { return std::string(link::kMostDoorPayload, '\x07'); }

TEST_F(LinkPeerTest, WhatWaitsGoesOutInOrderOnceTheOtherEndReads) {
  LinkPeer door = Pair(LinkPeer::DoorsEnd);
  std::string sent;
  Sent result = Sent::kAll;
  for (int n = 1; n < 10000 && result == Sent::kAll; ++n) {
    const std::string payload = WholeScreen().replace(0, 1, 1, static_cast<char>(n));
    sent += link::Encode(link::Type::kScreen, payload);
    result = door.Send(link::Type::kScreen, payload);
  }
  ASSERT_EQ(result, Sent::kPending) << "the socket filled up";
  EXPECT_TRUE(door.HasUnsent());
  std::string read;
  for (int round = 0; round < 1000 && result == Sent::kPending; ++round) {
    read += ReadAll();
    result = door.Flush();
  }
  EXPECT_EQ(result, Sent::kAll);
  EXPECT_FALSE(door.HasUnsent());
  read += ReadAll();
  EXPECT_TRUE(read == sent) << read.size() << " bytes read of " << sent.size();
}

TEST_F(LinkPeerTest, AnEndThatStopsReadingIsLetGoPast64KiB) {
  LinkPeer door = Pair(LinkPeer::DoorsEnd);
  const std::string message = link::Encode(link::Type::kScreen, WholeScreen());
  size_t handed = 0;
  Sent result = Sent::kAll;
  for (int sends = 0; sends < 10000 && result != Sent::kFailed; ++sends) {
    result = door.Send(link::Type::kScreen, WholeScreen());
    handed += message.size();
  }
  ASSERT_EQ(result, Sent::kFailed);
  const size_t waiting = handed - ReadAll().size();
  EXPECT_GT(waiting, 64u * 1024) << "let go only once more than 64 KiB waited";
  EXPECT_LE(waiting - message.size(), 64u * 1024) << "and at the first message past it";
}

TEST_F(LinkPeerTest, SendingToAClosedConnectionFails) {
  LinkPeer client = Pair(LinkPeer::ClientsEnd);
  other.Close();
  EXPECT_EQ(client.Send(link::Type::kKey, "y"), Sent::kFailed);
}

}  // namespace
}  // namespace knbox
