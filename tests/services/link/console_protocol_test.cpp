// The console link's messages: their bytes, how a stream of bytes is cut
// into them, and what each side refuses.
#include "services/link/console_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace knbox::link {
namespace {

using namespace std::string_literals;

// A message is one type byte, a two-byte payload length with the low byte first, then the payload
// itself.
TEST(ConsoleProtocol, MessagesAreTypeLengthAndPayload) {
  // The expected text is split in two because a hex escape takes in all hex digits that follow it:
  // written as one literal, \x00A would be a single escape. The s suffix covers both halves and
  // keeps the zero byte.
  EXPECT_EQ(Encode(Type::kKey, "A"),
            "\x02\x01\x00"s
            "A");
  // A payload may hold zero bytes. Without the s suffix the string would end at the first one and
  // the length would come out as 0 instead of 2.
  EXPECT_EQ(Encode(Type::kKey, "\0\x48"s), "\x02\x02\x00\x00\x48"s);
  EXPECT_EQ(Encode(Type::kBell), "\x11\x00\x00"s);
  EXPECT_EQ(Encode(Type::kHello, HelloPayload({kVersion, Purpose::kWho})), "\x01\x02\x00\x01\x02"s);
  // 300 is 0x012C, so the length goes out as 2C 01. This is the case here that needs both length
  // bytes.
  EXPECT_EQ(Encode(Type::kScreen, std::string(300, 'x')).substr(0, 3), "\x10\x2c\x01"s);
}

TEST(ConsoleProtocol, ReaderCutsTheStreamWhereverItBreaks) {
  const std::string stream = Encode(Type::kHello, HelloPayload({})) + Encode(Type::kKey, "q") +
                             Encode(Type::kShellEnded) + Encode(Type::kKey, "\0\x3f"s);
  // The stream is 17 bytes: 5 for the hello, 4 for the first key, 3 for the ended shell and 5 for
  // the second key. Step 1 splits even the headers, while step 17 hands over all four messages in
  // one Feed, so Next has to be called until it has nothing more.
  for (size_t step = 1; step <= stream.size(); ++step) {
    MessageReader reader = ReaderForDoor();
    std::vector<Message> got;
    for (size_t at = 0; at < stream.size(); at += step) {
      // substr shortens the last piece when fewer than step bytes are left.
      reader.Feed(stream.substr(at, step));
      while (std::optional<Message> message = reader.Next()) got.push_back(*message);
    }
    ASSERT_EQ(got.size(), 4u) << "step " << step;
    EXPECT_EQ(got[0].type, Type::kHello) << "step " << step;
    EXPECT_EQ(got[1].payload, "q") << "step " << step;
    EXPECT_EQ(got[2].type, Type::kShellEnded) << "step " << step;
    // A message without payload is complete as soon as its three header bytes are in, and still
    // has to be reported.
    EXPECT_EQ(got[2].payload, "") << "step " << step;
    EXPECT_EQ(got[3].payload, "\0\x3f"s) << "step " << step;
    EXPECT_FALSE(reader.Broken()) << "step " << step;
  }
}

TEST(ConsoleProtocol, EachSideRefusesWhatItNeverReceives) {
  // door_side picks the reader, since the two ends accept different types and different lengths.
  struct Case {
    const char* name;
    bool door_side;
    std::string bytes;
  } cases[] = {
      {"door: a payload over the client's limit", true, "\x02\x09\x00"s + std::string(9, 'k')},
      {"door: a length over the limit, before its payload came", true, "\x02\xff\xff"s},
      {"door: a screen from a client", true, Encode(Type::kScreen, "")},
      {"door: type zero", true, "\x00\x00\x00"s},
      {"door: text instead of messages", true, "GET / HTTP/1.0\r\n"},
      {"client: a key from the door", false, Encode(Type::kKey, "a")},
      {"client: over the door's limit", false, "\x10"s + "\xff\x1f"s},
      {"client: an unknown type", false, "\x7f\x00\x00"s},
  };
  // The length is judged from the header alone: 02 FF FF is refused though no payload byte
  // follows. For the client, FF 1F is 0x1FFF, or 8191 bytes, again refused without the payload.
  for (const Case& c : cases) {
    MessageReader reader = c.door_side ? ReaderForDoor() : ReaderForClient();
    reader.Feed(c.bytes);
    EXPECT_FALSE(reader.Next()) << "case " << c.name;
    EXPECT_TRUE(reader.Broken()) << "case " << c.name;
    // For the door cases this is a message the door would take on a fresh stream, so getting
    // nothing shows that a broken reader stays broken and does not look for the next good header.
    reader.Feed(Encode(Type::kKey, "a"));
    EXPECT_FALSE(reader.Next()) << "case " << c.name << ": nothing after a broken stream";
  }
}

// The limits are inclusive: a payload of exactly the limit passes at either end.
TEST(ConsoleProtocol, ReaderTakesTheLargestMessagesItAllows) {
  MessageReader door = ReaderForDoor();
  door.Feed(Encode(Type::kKey, std::string(kMostClientPayload, 'k')));
  EXPECT_TRUE(door.Next());
  MessageReader client = ReaderForClient();
  client.Feed(Encode(Type::kScreen, std::string(kMostDoorPayload, 's')));
  std::optional<Message> screen = client.Next();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->payload.size(), kMostDoorPayload);
}

TEST(ConsoleProtocol, HelloNamesVersionAndPurpose) {
  struct Case {
    const char* name;
    // The zero purpose needs its s suffix. Without it the payload would be one byte long and would
    // test the too short case instead.
    std::string payload;
    bool valid;
    Purpose purpose;
  } cases[] = {
      {"attach", "\x01\x01", true, Purpose::kAttach},
      {"who", "\x01\x02", true, Purpose::kWho},
      {"another version still parses", "\x07\x01", true, Purpose::kAttach},
      {"unknown purpose", "\x01\x03", false, {}},
      {"purpose zero", "\x01\x00"s, false, {}},
      {"too short", "\x01", false, {}},
      {"too long", "\x01\x01\x01", false, {}},
  };
  // A hello is exactly two bytes, version then purpose. ParseHello refuses an unknown purpose but
  // not an unknown version: it hands back 7 as it came, so comparing it with kVersion is left to
  // the caller.
  for (const Case& c : cases) {
    std::optional<Hello> hello = ParseHello(c.payload);
    ASSERT_EQ(hello.has_value(), c.valid) << "case " << c.name;
    if (c.valid) {
      EXPECT_EQ(hello->purpose, c.purpose) << "case " << c.name;
    }
  }
  EXPECT_EQ(ParseHello("\x07\x01")->version, 7);
}

// The payload has a fixed part of five bytes, then the name up to the end: node and minutes in two
// bytes each, low byte first, and one byte for the attached console. Node 300 is 2C 01 and 1000
// minutes are E8 03. Minutes are signed, so -3 travels as FD FF.
TEST(ConsoleProtocol, StatusKeepsNodeMinutesAndACutName) {
  const std::string long_name(kMostNameLength + 9, 'N');
  struct Case {
    const char* name;
    NodeStatus status;
    std::string payload;
    // Differs from the name in status where that was longer than kMostNameLength and got cut.
    std::string name_back;
  } cases[] = {
      {"plain", {{12, "JOHN DOE", 60}, true}, "\x0c\x00\x3c\x00\x01JOHN DOE"s, "JOHN DOE"},
      {"time run out",
       {{1, "A", -3}, false},
       "\x01\x00\xfd\xff\x00"
       "A"s,
       "A"},
      {"long name",
       {{300, long_name, 1000}, false},
       "\x2c\x01\xe8\x03\x00"s + std::string(kMostNameLength, 'N'),
       std::string(kMostNameLength, 'N')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusPayload(c.status), c.payload) << "case " << c.name;
    // Parses the bytes written out in the table, not what StatusPayload returned, so a mistake
    // shared by writer and parser would still show.
    std::optional<NodeStatus> back = ParseStatus(c.payload);
    ASSERT_TRUE(back) << "case " << c.name;
    EXPECT_EQ(back->call.node, c.status.call.node) << "case " << c.name;
    EXPECT_EQ(back->call.minutes_left, c.status.call.minutes_left) << "case " << c.name;
    EXPECT_EQ(back->call.name, c.name_back) << "case " << c.name;
    EXPECT_EQ(back->console_attached, c.status.console_attached) << "case " << c.name;
  }
  // Four bytes, where node, minutes and the attached flag need five.
  EXPECT_FALSE(ParseStatus("\x01\x00\x01\x00"s)) << "shorter than its fixed part";
  // The writer cuts a long name, but the parser refuses one that is even a single character over.
  EXPECT_FALSE(ParseStatus("\x01\x00\x01\x00\x00"s + std::string(kMostNameLength + 1, 'N')));
}

TEST(ConsoleProtocol, ScreenUpdateCarriesMarkedRowsAndTheCursor) {
  ScreenModel door;
  door.PutCell(1, 1, 0xC9, 0x1E);
  door.PutCell(25, 80, 'Z', 0x70);
  door.PutCell(7, 40, 'q', 0x8C);
  door.SetCursor(21, 34);
  door.ShowCursor(false);
  // Bit 0 stands for row 1 and bit 24 for row 25. Row 7 was changed above but is not marked, so it
  // must stay out of the payload.
  std::bitset<kScreenRows> rows;
  rows.set(0);
  rows.set(24);
  const std::string payload = ScreenPayload(door, rows);
  ASSERT_EQ(payload.size(), 3 + 2 * kRowPayload);
  // Cursor row 21 is 0x15, column 34 is 0x22, and 00 says the cursor is hidden. Then comes the
  // first marked row: its number, then a character and an attribute for each cell.
  EXPECT_EQ(payload.substr(0, 6), "\x15\x22\x00\x01\xc9\x1e"s);

  ScreenModel attached;
  // Clears the marks the new model may start with, so that those checked at the end come from
  // ApplyScreen alone.
  attached.DirtyRows().reset();
  ASSERT_TRUE(ApplyScreen(payload, attached));
  EXPECT_EQ(attached.Cell(1, 1), (ScreenCell{0xC9, 0x1E}));
  EXPECT_EQ(attached.Cell(25, 80), (ScreenCell{'Z', 0x70}));
  EXPECT_EQ(attached.Cell(7, 40), ScreenCell{}) << "row 7 was not sent";
  EXPECT_EQ(attached.CursorRow(), 21);
  EXPECT_EQ(attached.CursorColumn(), 34);
  EXPECT_FALSE(attached.CursorShown());
  EXPECT_EQ(attached.DirtyRows().to_ulong(), (1ul << 0) | (1ul << 24)) << "the rows to draw again";
}

TEST(ConsoleProtocol, ScreenUpdatesThatCannotBeAreLeftUnapplied) {
  // A well-formed row 5: its number, then two bytes for each column, all 'a'.
  const std::string row_of_a = "\x05"s + std::string(2 * kScreenColumns, 'a');
  struct Case {
    const char* name;
    std::string payload;
  } cases[] = {
      {"empty", ""},
      {"cursor cut short", "\x01\x01"},
      {"cursor row 0", "\x00\x01\x01"s},
      {"cursor row 26", "\x1a\x01\x01"s},
      {"cursor column 81", "\x01\x51\x01"s},
      {"a row cut short", "\x01\x01\x01"s + row_of_a.substr(0, 100)},
      {"row number 0", "\x01\x01\x01\x00"s + row_of_a.substr(1)},
      {"row number 26 after a good row", "\x01\x01\x01"s + row_of_a + "\x1a" + row_of_a.substr(1)},
  };
  // The last case puts a good row 5 before the bad row 26. Its cell must still be blank
  // afterwards, so ApplyScreen has to check the whole payload before it changes the screen.
  for (const Case& c : cases) {
    ScreenModel screen;
    EXPECT_FALSE(ApplyScreen(c.payload, screen)) << "case " << c.name;
    EXPECT_EQ(screen.Cell(5, 1), ScreenCell{}) << "case " << c.name << ": nothing applied";
  }
}

}  // namespace
}  // namespace knbox::link
