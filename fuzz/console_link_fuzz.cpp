// The attach socket's messages as either side reads them: arbitrary bytes
// fed in pieces to the door's and the client's readers, and every message
// they accept taken apart as its type says.
#include <string_view>

#include "services/console/screen_model.h"
#include "services/link/console_protocol.h"

namespace {

void ReadAll(knbox::link::MessageReader& reader, std::string_view bytes, size_t piece) {
  using namespace knbox::link;
  knbox::ScreenModel screen;
  for (size_t at = 0; at < bytes.size() && !reader.Broken(); at += piece) {
    reader.Feed(bytes.substr(at, piece));
    while (std::optional<Message> message = reader.Next()) {
      switch (message->type) {
        case Type::kHello:
          ParseHello(message->payload);
          break;
        case Type::kStatus:
          ParseStatus(message->payload);
          break;
        case Type::kScreen:
          ApplyScreen(message->payload, screen);
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  knbox::link::MessageReader door = knbox::link::ReaderForDoor();
  ReadAll(door, bytes, piece);
  knbox::link::MessageReader client = knbox::link::ReaderForClient();
  ReadAll(client, bytes, piece);
  return 0;
}
