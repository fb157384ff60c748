/*
 * Feeds telnet byte strings to TelnetCodec and compares the three things it separates out: the
 * keys for the game, the replies for the caller, and what the client told of its terminal. The
 * table tests of Receive give a case a codec of its own, greet with it first, then pass the pieces
 * one by one, so a command cut between two reads has to be remembered inside the codec. Receive
 * adds to the data and reply strings it is given, which is why a case compares them once, after
 * its last piece. Encode, the way out to the caller, is tested apart.
 */
#include "services/line/telnet_codec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/resident_memory.h"

namespace knbox {
namespace {

// Raw bytes from the caller, in the pieces they arrive in.
struct ReceiveCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string data;   // what the game gets
  std::string reply;  // what goes back to the caller
};

class TelnetCodecTest : public ::testing::Test {
 protected:
  // A codec that has already sent its greeting, as on a line just opened.
  TelnetCodecTest() { codec_.Greeting(); }

  TelnetCodec codec_;
  std::string data_, reply_;
};

TEST_F(TelnetCodecTest, GreetsWithBinaryEchoSuppressGoAheadAndAsksForTheWindowSize) {
  TelnetCodec fresh;
  // The length is given because the bytes hold zeros: built from the bare pointer, the string
  // would end before the ninth byte. Five commands of three bytes make 15.
  EXPECT_EQ(fresh.Greeting(), std::string("\xFF\xFB\x01"   // WILL ECHO
                                          "\xFF\xFB\x03"   // WILL SGA
                                          "\xFF\xFB\x00"   // WILL BINARY
                                          "\xFF\xFD\x00"   // DO BINARY
                                          "\xFF\xFD\x1F",  // DO NAWS
                                          15));
}

// What the client says of its terminal: NAWS as it comes (the latest
// counts, a doubled 255 is one byte of it), and a CHARSET choice among the
// sets it offers.
TEST(TelnetCodecTerminalTest, TheWindowSizeAndTheCharacterSetTheClientTells) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    // Each number is two bytes, high byte first: 00 28 00 10 is 40 columns by 16 rows, and 00 84
    // is 132. Both stay 0 until a whole size has come.
    int columns, rows;
    // Empty when no set was agreed. The byte after 01 is the client's separator (a semicolon, a
    // space or a bar here), a lower-case utf-8 still counts, and CP437 wins even where UTF-8
    // stands first in the list.
    std::optional<Charset> charset;
    // An accepted name goes back after 02 as the client spelled it, so IBM437 is not answered with
    // CP437. A list with nothing usable gets 03 alone.
    std::string reply;
    std::string data = "";  // the keys among the pieces
  } cases[] = {
      {"nothing said", {"abc"}, 0, 0, {}, "", "abc"},
      {"a window size", {"\xFF\xFB\x1F\xFF\xFA\x1F\x00\x28\x00\x10\xFF\xF0"s}, 40, 16, {}, ""},
      {"the last window size counts",
       {"\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"s, "\xFF\xFA\x1F\x00\x84\x00\x2B\xFF\xF0"s},
       132,
       43,
       {},
       ""},
      {"255 columns come doubled", {"\xFF\xFA\x1F\x00\xFF\xFF\x00\x18\xFF\xF0"s}, 255, 24, {}, ""},
      {"a window size cut short is none", {"\xFF\xFA\x1F\x00\x50\xFF\xF0"s}, 0, 0, {}, ""},
      {"CHARSET offered is taken", {"\xFF\xFB\x2A"}, 0, 0, {}, "\xFF\xFD\x2A"},
      {"UTF-8 from the client's list",
       {"\xFF\xFB\x2A\xFF\xFA\x2A\x01;ISO-8859-1;utf-8\xFF\xF0"s},
       0,
       0,
       Charset::kUtf8,
       "\xFF\xFD\x2A\xFF\xFA\x2A\x02utf-8\xFF\xF0"s},
      {"CP437 before UTF-8",
       {"\xFF\xFA\x2A\x01 UTF-8 IBM437\xFF\xF0"s},
       0,
       0,
       Charset::kCp437,
       "\xFF\xFA\x2A\x02IBM437\xFF\xF0"s},
      {"a translation table is passed over",
       {"\xFF\xFA\x2A\x01[TTABLE]\x01|CP437\xFF\xF0"s},
       0,
       0,
       Charset::kCp437,
       "\xFF\xFA\x2A\x02"
       "CP437\xFF\xF0"s},
      {"no set the door speaks", {"\xFF\xFA\x2A\x01;KOI8-R;US-ASCII\xFF\xF0"s}, 0, 0, {}, "\xFF\xFA\x2A\x03\xFF\xF0"s},
      {"an empty list", {"\xFF\xFA\x2A\x01\xFF\xF0"s}, 0, 0, {}, "\xFF\xFA\x2A\x03\xFF\xF0"s},
  };
  for (const auto& c : cases) {
    TelnetCodec codec;
    codec.Greeting();
    std::string data, reply;
    for (const std::string& piece : c.pieces) codec.Receive(piece, data, reply);
    EXPECT_EQ(codec.Terminal().columns, c.columns) << c.name;
    EXPECT_EQ(codec.Terminal().rows, c.rows) << c.name;
    EXPECT_EQ(codec.Terminal().charset, c.charset) << c.name;
    EXPECT_EQ(reply, c.reply) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
}

TEST(TelnetCodecReceiveTest, TheGameSeesOnlyTheCallersKeys) {
  using namespace std::string_literals;
  // Literals are broken up where a hex escape would swallow the next letter (\x18 followed by b)
  // or \0 the next digit. The s suffix keeps the bytes after a zero, at which a plain char pointer
  // would end the string.
  const ReceiveCase cases[] = {
      {"plain keys", {"b500\r"}, "b500\r", ""},
      {"CR NUL is CR",
       {"1\r\0"s
        "2"},
       "1\r2",
       ""},
      {"CR LF is CR", {"yes\r\n"}, "yes\r", ""},
      {"CR NUL split between reads",
       {"q\r",
        "\0"s
        "x"},
       "q\rx",
       ""},
      {"CR LF split between reads", {"\r", "\n"}, "\r", ""},
      {"two CRs keep both", {"\r\r\n"}, "\r\r", ""},
      {"LF alone stays", {"\n"}, "\n", ""},
      {"NUL not after CR stays",
       {"\0"s
        "a"},
       "\0a"s,
       ""},
      {"doubled IAC is one 0xFF", {"\xFF\xFF"}, "\xFF", ""},
      {"answers to the greeting need no reply",
       {"\xFF\xFD\x01"
        "\xFF\xFD\x03"
        "\xFF\xFD\x00"
        "\xFF\xFB\x00"
        "r"s},
       "r",
       ""},
      {"an offered terminal type is refused",
       {"a\xFF\xFB\x18"
        "b"},
       "ab",
       "\xFF\xFE\x18"},
      {"window size asked of the door is refused",
       {"\xFF\xFD\x1F"
        "c"},
       "c",
       "\xFF\xFC\x1F"},
      {"sub-negotiation is dropped",
       {"\xFF\xFA\x18\x00"
        "ANSI"
        "\xFF\xF0"
        "k"s},
       "k",
       ""},
      {"window size sub-negotiation is dropped",
       {"\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"
        "\r\0"s},
       "\r",
       ""},
      {"negotiation split between reads",
       {"\xFF", "\xFB",
        "\x18"
        "z"},
       "z",
       "\xFF\xFE\x18"},
      {"sub-negotiation split between reads",
       {"\xFF\xFA\x18",
        "\x00"
        "VT1"s,
        "00\xFF",
        "\xF0"
        "m"},
       "m",
       ""},
      {"commands are no data",
       {"\xFF\xF1"
        "\xFF\xF6"
        "n"},
       "n",
       ""},
      {"refusing the offered echo needs no reply",
       {"\xFF\xFE\x01"
        "e"},
       "e",
       ""},
      {"echo agreed and then refused is acknowledged",
       {"\xFF\xFD\x01",
        "\xFF\xFE\x01"
        "e"},
       "e",
       "\xFF\xFC\x01"},
      {"a long sub-negotiation is dropped to its end",
       {"a\xFF\xFA\x18", std::string(20000, 'x'),
        "\xFF\xF0"
        "b"},
       "ab",
       ""},
      {"a doubled IAC does not end a long sub-negotiation",
       {"\xFF\xFA\x18" + std::string(5000, 'x') +
            "\xFF\xFF"
            "yy",
        "\xFF\xF0"
        "c"},
       "c",
       ""},
      {"an IAC cut off a long sub-negotiation waits for its command",
       {"\xFF\xFA\x18" + std::string(5000, 'x') + "\xFF", "\xFF", "yy\xFF",
        "\xF0"
        "d"},
       "d",
       ""},
      {"a negotiation ends a long sub-negotiation and is answered",
       {"\xFF\xFA\x18" + std::string(5000, 'x') +
        "\xFF\xFB\x18"
        "e"},
       "e",
       "\xFF\xFE\x18"},
      {"the sub-negotiation after a long one is read as usual",
       {"\xFF\xFA\x18" + std::string(5000, 'x') + "\xFF\xF0",
        "\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"
        "f"s},
       "f",
       ""},
  };
  // The codec is new for each case, since an agreement lasts: DONT ECHO draws WONT ECHO only after
  // an earlier DO ECHO, and no reply when echo was never agreed.
  for (const ReceiveCase& c : cases) {
    TelnetCodec codec;
    codec.Greeting();
    std::string data, reply;
    for (const std::string& piece : c.pieces) codec.Receive(piece, data, reply);
    EXPECT_EQ(data, c.data) << c.name;
    EXPECT_EQ(reply, c.reply) << c.name;
  }
}

TEST_F(TelnetCodecTest, EveryByteValueButIacPassesAsData) {
  std::string all;
  // CR is left out because it can swallow the byte after it; the table above covers that. LF and
  // NUL are in, and pass since no CR comes before them. The loop ends at 254 because 255 is IAC.
  for (int b = 0; b < 255; ++b) {
    if (b != '\r') all += static_cast<char>(b);
  }
  codec_.Receive(all, data_, reply_);
  EXPECT_EQ(data_, all);
  EXPECT_EQ(reply_, "");
}

// A caller who opens a sub-negotiation and never ends it: 10 MB of body in
// the pieces a socket delivers, without the codec holding on to any of it.
TEST_F(TelnetCodecTest, ATenMegabyteSubnegotiationLeavesResidentMemoryAlone) {
  const std::string piece(64 * 1024, 'x');
  codec_.Receive("\xFF\xFA\x18", data_, reply_);
  // The first piece goes in before the baseline is read, so memory the codec takes once and keeps
  // is not counted as growth.
  codec_.Receive(piece, data_, reply_);
  const long before = testing::ResidentKb(getpid());
  // Starts at 1 for the piece already sent: 159 more of 64 kB are 10176 kB, far over the bound of
  // 300 if the codec kept them.
  for (int k = 1; k < 160; ++k) codec_.Receive(piece, data_, reply_);
  const long after = testing::ResidentKb(getpid());
  codec_.Receive(
      "\xFF\xF0"
      "z",
      data_, reply_);
  if (testing::kResidentMemoryTells) {
    EXPECT_LT(after - before, 300) << "resident kB before " << before << ", after " << after;
  }
  // Compared inside EXPECT_TRUE so that a failure prints the size and not megabytes of x.
  EXPECT_TRUE(data_ == "z") << data_.size() << " bytes of data";
  EXPECT_EQ(reply_, "");
}

TEST_F(TelnetCodecTest, SendingDoublesIacAndNothingElse) {
  // A CR goes out with nothing added, unlike the CR NUL that Receive takes in. The last case gives
  // its length, 5, because its first byte is zero.
  const struct {
    std::string data, sent;
  } cases[] = {
      {"abc", "abc"},
      {"\xFF", "\xFF\xFF"},
      {"a\xFF\xFF"
       "b",
       "a\xFF\xFF\xFF\xFF"
       "b"},
      {"\r\n", "\r\n"},
      {"\r", "\r"},
      {"\xCD\xCD\xBB", "\xCD\xCD\xBB"},
      {std::string("\0\x1B[2J", 5), std::string("\0\x1B[2J", 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(codec_.Encode(c.data), c.sent) << "data " << c.data;
}

}  // namespace
}  // namespace knbox
