#include "game/player_record.h"

#include <cstring>

#include "services/files/record_file.h"
#include "services/shown_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr size_t kBestCashAt = 46;

int64_t RecordAt(size_t offset) { return static_cast<int64_t>(offset / kPlayerRecordLength) + 1; }

}  // namespace

std::string EncodePlayer(const PlayerRecord& player) {
  std::string bytes(kPlayerRecordLength, ' ');
  PutText(bytes, 0, kPlayerNameWidth, player.Name);
  PutText(bytes, 30, 10, player.LastDate);
  PutInt16(bytes, 40, player.GamesLeft);
  PutInt32(bytes, 42, player.Cash);
  PutInt32(bytes, kBestCashAt, player.BestCash);
  return bytes;
}

PlayerRecord DecodePlayer(std::string_view bytes) {
  PlayerRecord player;
  player.Name = ShownText(GetText(bytes, 0, kPlayerNameWidth)).Text();
  player.LastDate = GetText(bytes, 30, 10);
  player.GamesLeft = GetInt16(bytes, 40);
  player.Cash = GetInt32(bytes, 42);
  player.BestCash = GetInt32(bytes, kBestCashAt);
  return player;
}

std::string PlayerKey(const ShownText& full_name) {
  return TrimRight(Left(UpperCase(full_name.Text()), static_cast<long>(kPlayerNameWidth)));
}

ByteRange PlayerRange(int64_t r) { return {(r - 1) * kPlayerRecordLength, kPlayerRecordLength}; }

// A stored name without its trailing blanks equals the key exactly when
// the name field is the key padded with blanks; the first 8 bytes, compared
// as one word, rule out nearly every other record.
int64_t FindPlayerRecord(const RecordFile& file, std::string_view key) {
  std::string field(key.substr(0, kPlayerNameWidth));
  field.resize(kPlayerNameWidth, ' ');
  uint64_t head = 0;
  std::memcpy(&head, field.data(), sizeof head);
  const RecordView view(file);
  const std::string_view records = view.Bytes();
  for (size_t at = 0; at < records.size(); at += kPlayerRecordLength) {
    uint64_t stored = 0;
    std::memcpy(&stored, records.data() + at, sizeof stored);
    if (stored == head && std::memcmp(records.data() + at, field.data(), kPlayerNameWidth) == 0) {
      return RecordAt(at);
    }
  }
  return 0;
}

int64_t BestCashRecord(const RecordFile& file) {
  int64_t best_record = 0;
  int32_t best_cash = 0;
  const RecordView view(file);
  const std::string_view records = view.Bytes();
  for (size_t at = 0; at < records.size(); at += kPlayerRecordLength) {
    const int32_t cash = GetInt32(records, at + kBestCashAt);
    if (cash > best_cash) {
      best_cash = cash;
      best_record = RecordAt(at);
    }
  }
  return best_record;
}

}  // namespace knbox
