#include "game/player_record.h"

#include <algorithm>

#include "services/record_file.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr int64_t kRecordsPerRead = 4096;

}  // namespace

std::string EncodePlayer(const PlayerRecord& player) {
  std::string bytes(kPlayerRecordLength, ' ');
  PutText(bytes, 0, kPlayerNameWidth, player.Name);
  PutText(bytes, 30, 10, player.LastDate);
  PutInt16(bytes, 40, player.GamesLeft);
  PutInt32(bytes, 42, player.Cash);
  PutInt32(bytes, 46, player.BestCash);
  return bytes;
}

PlayerRecord DecodePlayer(std::string_view bytes) {
  PlayerRecord player;
  player.Name = GetText(bytes, 0, kPlayerNameWidth);
  player.LastDate = GetText(bytes, 30, 10);
  player.GamesLeft = GetInt16(bytes, 40);
  player.Cash = GetInt32(bytes, 42);
  player.BestCash = GetInt32(bytes, 46);
  return player;
}

std::string_view StoredName(std::string_view bytes) {
  std::string_view name = bytes.substr(0, kPlayerNameWidth);
  const size_t last = name.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

int32_t StoredBestCash(std::string_view bytes) { return GetInt32(bytes, 46); }

std::string PlayerKey(std::string_view full_name) {
  return TrimRight(Left(UpperCase(full_name), static_cast<long>(kPlayerNameWidth)));
}

void ForEachPlayer(const RecordFile& file,
                   const std::function<bool(int64_t, std::string_view)>& visit) {
  const int64_t count = file.RecordCount();
  for (int64_t first = 1; first <= count; first += kRecordsPerRead) {
    int64_t in_block = std::min(kRecordsPerRead, count - first + 1);
    std::string block = file.ReadBlock(first, in_block);
    block.resize(static_cast<size_t>(in_block * kPlayerRecordLength), '\0');
    for (int64_t i = 0; i < in_block; ++i) {
      std::string_view bytes(block.data() + i * kPlayerRecordLength, kPlayerRecordLength);
      if (!visit(first + i, bytes)) return;
    }
  }
}

}  // namespace knbox
