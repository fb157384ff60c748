#include "game/player_record.h"

#include <cstring>

#include "services/failure.h"
#include "services/files/record_file.h"
#include "services/shown_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// A scan cut short by a shrinking file is tried this many times in all.
constexpr int kMostScanTries = 3;

// A scan of the ledger, read again from the start when the file was cut
// shorter under it; a file that keeps shrinking (a restore still under
// way) is refused, naming it.
template <typename Scan>
int64_t ScanLedger(const RecordFile& file, Scan scan) {
  for (int tries = 1;; ++tries) {
    RecordScan blocks(file);
    const int64_t found = scan(blocks);
    if (!blocks.CutShort()) return found;
    if (tries == kMostScanTries) {
      Fail(kDeviceIoError, 0, file.Path(), "was cut shorter each time it was read (is a backup being restored?)");
    }
  }
}

}  // namespace

std::string EncodePlayer(const PlayerRecord& player) {
  std::string bytes(kPlayerRecordLength, ' ');
  PutText(bytes, 0, kPlayerNameWidth, player.Name);
  PutText(bytes, 30, 10, player.LastDate);
  PutInt16(bytes, 40, player.GamesLeft);
  PutInt32(bytes, 42, player.Cash);
  PutInt32(bytes, kBestCashField, player.BestCash);
  return bytes;
}

PlayerRecord DecodePlayer(std::string_view bytes) {
  PlayerRecord player;
  player.Name = ShownText(GetText(bytes, 0, kPlayerNameWidth)).Text();
  player.LastDate = GetText(bytes, 30, 10);
  player.GamesLeft = GetInt16(bytes, 40);
  player.Cash = GetInt32(bytes, 42);
  player.BestCash = GetInt32(bytes, kBestCashField);
  return player;
}

std::string PlayerKey(const ShownText& full_name) {
  return TrimRight(Left(UpperCase(full_name.Text()), static_cast<long>(kPlayerNameWidth)));
}

std::string NameField(std::string_view key) {
  std::string field(key.substr(0, kPlayerNameWidth));
  field.resize(kPlayerNameWidth, ' ');
  return field;
}

ByteRange PlayerRange(int64_t r) { return {(r - 1) * kPlayerRecordLength, kPlayerRecordLength}; }

// A stored name without its trailing blanks equals the key exactly when
// the name field is the key padded with blanks; the first 8 bytes, compared
// as one word, rule out nearly every other record.
int64_t FindPlayerRecord(const RecordFile& file, std::string_view key) {
  const std::string field = NameField(key);
  uint64_t head = 0;
  std::memcpy(&head, field.data(), sizeof head);
  return ScanLedger(file, [&](RecordScan& blocks) -> int64_t {
    for (std::string_view block = blocks.Next(); !block.empty(); block = blocks.Next()) {
      for (size_t at = 0; at < block.size(); at += kPlayerRecordLength) {
        uint64_t stored = 0;
        std::memcpy(&stored, block.data() + at, sizeof stored);
        if (stored == head && std::memcmp(block.data() + at, field.data(), kPlayerNameWidth) == 0) {
          return blocks.First() + static_cast<int64_t>(at / kPlayerRecordLength);
        }
      }
    }
    return 0;
  });
}

int64_t BestCashRecord(const RecordFile& file) {
  return ScanLedger(file, [](RecordScan& blocks) {
    int64_t best_record = 0;
    int32_t best_cash = 0;
    for (std::string_view block = blocks.Next(); !block.empty(); block = blocks.Next()) {
      for (size_t at = 0; at < block.size(); at += kPlayerRecordLength) {
        const int32_t cash = GetInt32(block, at + kBestCashField);
        if (cash > best_cash) {
          best_cash = cash;
          best_record = blocks.First() + static_cast<int64_t>(at / kPlayerRecordLength);
        }
      }
    }
    return best_record;
  });
}

}  // namespace knbox
