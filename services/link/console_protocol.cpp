/*
 * Turns the console link's messages into bytes and back, for both ends of the connection. Encode
 * frames a payload made by one of the Payload functions; at the other end a MessageReader collects
 * the arriving bytes and cuts out whole messages, and ParseHello, ParseStatus or ApplyScreen
 * checks a payload before its values are used. Builder and parser share nothing but the byte
 * layout, so each must change together with its partner.
 */
#include "services/link/console_protocol.h"

#include "services/little_endian.h"
#include "services/shown_text.h"

namespace knbox::link {
namespace {

constexpr size_t kStatusHeader = 5;
constexpr size_t kCursorBytes = 3;

void PutU16(std::string& out, uint16_t value) { little_endian::Append<2>(out, value); }

uint16_t GetU16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(little_endian::Load<2>(bytes.data() + at));
}

// Plain char may be signed: without the cast, byte 0x9F would read as -97 and fail as a type, row
// or attribute.
uint8_t Byte(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

std::bitset<256> Types(std::initializer_list<Type> types) {
  std::bitset<256> set;
  for (Type type : types) set.set(static_cast<uint8_t>(type));
  return set;
}

}  // namespace

std::string Encode(Type type, std::string_view payload) {
  std::string message(1, static_cast<char>(type));
  PutU16(message, static_cast<uint16_t>(payload.size()));
  message.append(payload);
  return message;
}

MessageReader::MessageReader(size_t most_payload, std::bitset<256> only_types)
    : most_payload_(most_payload), only_types_(only_types) {}

// Judges a message by its three header bytes, without waiting for a payload it would refuse. With
// the door's limit of 8, the bytes 2, 1, 0, 'a' give a kKey holding "a", while 2, 9, 0 break the
// reader for good.
std::optional<Message> MessageReader::Next() {
  if (broken_ || buffer_.size() < kHeaderSize) return std::nullopt;
  const uint8_t type = Byte(buffer_, 0);
  const size_t length = GetU16(buffer_, 1);
  if (!only_types_.test(type) || length > most_payload_) {
    broken_ = true;
    buffer_.clear();
    return std::nullopt;
  }
  if (buffer_.size() < kHeaderSize + length) return std::nullopt;
  Message message{static_cast<Type>(type), buffer_.substr(kHeaderSize, length)};
  buffer_.erase(0, kHeaderSize + length);
  return message;
}

MessageReader ReaderForDoor() {
  return MessageReader(kMostClientPayload, Types({Type::kHello, Type::kKey, Type::kShellEnded}));
}

MessageReader ReaderForClient() {
  return MessageReader(kMostDoorPayload,
                       Types({Type::kScreen, Type::kBell, Type::kRunShell, Type::kStatus, Type::kRefused}));
}

std::string HelloPayload(const Hello& hello) {
  return {static_cast<char>(hello.version), static_cast<char>(hello.purpose)};
}

// The version is handed on unjudged, so that NodeServer can answer another version with a refusal;
// an unknown purpose yields nothing.
std::optional<Hello> ParseHello(std::string_view payload) {
  if (payload.size() != 2) return std::nullopt;
  const uint8_t purpose = Byte(payload, 1);
  if (purpose != static_cast<uint8_t>(Purpose::kAttach) && purpose != static_cast<uint8_t>(Purpose::kWho)) {
    return std::nullopt;
  }
  return Hello{Byte(payload, 0), static_cast<Purpose>(purpose)};
}

std::string StatusPayload(const NodeStatus& status) {
  std::string out;
  PutU16(out, static_cast<uint16_t>(status.call.node));
  // A negative count survives as two's complement: -5 goes out as FB FF, and the int16_t cast in
  // ParseStatus makes it -5 again.
  PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(status.call.minutes_left)));
  out.push_back(status.console_attached ? 1 : 0);
  out.append(status.call.name.substr(0, kMostNameLength));
  return out;
}

std::optional<NodeStatus> ParseStatus(std::string_view payload) {
  if (payload.size() < kStatusHeader || payload.size() > kStatusHeader + kMostNameLength) return std::nullopt;
  NodeStatus status;
  status.call.node = GetU16(payload, 0);
  status.call.minutes_left = static_cast<int16_t>(GetU16(payload, 2));
  status.console_attached = Byte(payload, 4) != 0;
  // The name came from another process: its control bytes never reach the sysop's terminal.
  status.call.name = ShownText(payload.substr(kStatusHeader)).Text();
  return status;
}

std::string ScreenPayload(const ScreenModel& screen, std::bitset<kScreenRows> rows) {
  std::string out;
  out.push_back(static_cast<char>(screen.CursorRow()));
  out.push_back(static_cast<char>(screen.CursorColumn()));
  out.push_back(screen.CursorShown() ? 1 : 0);
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!rows.test(row - 1)) continue;
    out.push_back(static_cast<char>(row));
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ScreenCell cell = screen.Cell(row, column);
      out.push_back(static_cast<char>(cell.ch));
      out.push_back(static_cast<char>(cell.attr));
    }
  }
  return out;
}

bool ApplyScreen(std::string_view payload, ScreenModel& screen) {
  // Whole rows of 161 bytes must follow the cursor: two rows make 3 + 322 = 325 bytes, and 3 bytes
  // alone carry just the cursor.
  if (payload.size() < kCursorBytes || (payload.size() - kCursorBytes) % kRowPayload != 0) return false;
  const int cursor_row = Byte(payload, 0), cursor_column = Byte(payload, 1);
  if (cursor_row < 1 || cursor_row > kScreenRows || cursor_column < 1 || cursor_column > kScreenColumns) {
    return false;
  }
  // Every row number is checked before the first cell is put, so a refused payload leaves screen
  // untouched.
  for (size_t at = kCursorBytes; at < payload.size(); at += kRowPayload) {
    const int row = Byte(payload, at);
    if (row < 1 || row > kScreenRows) return false;
  }
  for (size_t at = kCursorBytes; at < payload.size(); at += kRowPayload) {
    const int row = Byte(payload, at);
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Skips the row number, then two bytes a column: column 1 lies at at + 1, column 80 at at +
      // 159, its attribute in the row's last byte.
      const size_t cell = at + 1 + 2 * static_cast<size_t>(column - 1);
      screen.PutCell(row, column, Byte(payload, cell), Byte(payload, cell + 1));
    }
  }
  screen.SetCursor(cursor_row, cursor_column);
  screen.ShowCursor(Byte(payload, 2) != 0);
  return true;
}

}  // namespace knbox::link
