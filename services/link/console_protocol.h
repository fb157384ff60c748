// The messages between a running door and the sysop's `knbox --attach` or
// `knbox --who` on the node's socket. A message is one type byte, the
// payload's length as two bytes little-endian, and the payload:
//
//   client to door
//     kHello       version (1 byte), purpose (1 byte: kAttach or kWho)
//     kKey         one PC key: a character, or a zero byte and the scan code
//     kShellEnded  nothing: the shell the door asked for has ended
//   door to client
//     kScreen      cursor row, cursor column, cursor shown (1 byte each),
//                  then for each row sent: its number (1 byte) and its 80
//                  cells as character and attribute bytes
//     kBell        nothing
//     kRunShell    nothing: run the sysop's shell, answer kShellEnded
//     kStatus      node (2 bytes), minutes left (2 bytes, signed), console
//                  attached (1 byte), the caller's name (the rest)
//     kRefused     why, as text
//
// Each side bounds what it takes: a message longer than its limit, or of a
// type the side never receives, ends the connection.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/console/call_status.h"
#include "services/console/screen_model.h"
#include "services/console/screen_size.h"

namespace knbox::link {

constexpr uint8_t kVersion = 1;

enum class Type : uint8_t {
  kHello = 1,
  kKey = 2,
  kShellEnded = 3,
  kScreen = 16,
  kBell = 17,
  kRunShell = 18,
  kStatus = 19,
  kRefused = 20,
};

enum class Purpose : uint8_t { kAttach = 1, kWho = 2 };

constexpr size_t kHeaderSize = 3;
// A client sends a hello or a key at a time.
constexpr size_t kMostClientPayload = 8;
constexpr size_t kRowPayload = 1 + 2 * kScreenColumns;
constexpr size_t kMostDoorPayload = 3 + kScreenRows * kRowPayload;
// Names are cut to this many bytes before they leave the door.
constexpr size_t kMostNameLength = 40;
constexpr size_t kMostRefusalLength = 200;

struct Message {
  Type type{};
  std::string payload;
};

std::string Encode(Type type, std::string_view payload = {});

// Splits what arrives on a connection into messages.
class MessageReader {
 public:
  // only_types: the types this side receives (bit n for type n).
  MessageReader(size_t most_payload, std::bitset<256> only_types);
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole message; nothing when it has not all arrived yet, or
  // when the bytes are no message this side takes (Broken() tells).
  std::optional<Message> Next();
  bool Broken() const { return broken_; }

 private:
  size_t most_payload_;
  std::bitset<256> only_types_;
  std::string buffer_;
  bool broken_ = false;
};

MessageReader ReaderForDoor();
MessageReader ReaderForClient();

struct Hello {
  uint8_t version = kVersion;
  Purpose purpose = Purpose::kAttach;
};
std::string HelloPayload(const Hello& hello);
std::optional<Hello> ParseHello(std::string_view payload);

// What --who shows of a node.
struct NodeStatus {
  CallStatus call;
  bool console_attached = false;
};
std::string StatusPayload(const NodeStatus& status);
// The name comes out with its control bytes as blanks.
std::optional<NodeStatus> ParseStatus(std::string_view payload);

// The rows marked in rows and the cursor of screen.
std::string ScreenPayload(const ScreenModel& screen, std::bitset<kScreenRows> rows);
// Puts the rows and the cursor into screen; false when the payload is no screen update.
bool ApplyScreen(std::string_view payload, ScreenModel& screen);

}  // namespace knbox::link
