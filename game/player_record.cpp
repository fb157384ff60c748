#include "game/player_record.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "services/record_file.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr size_t kRecordsPerRead = 16384;
constexpr size_t kBestCashAt = 46;

// Whole records of a file, a large block at a time, in a buffer of its own.
class RecordBlocks {
 public:
  explicit RecordBlocks(const RecordFile& file)
      : file_(file), count_(file.RecordCount()), buffer_(kRecordsPerRead * kPlayerRecordLength) {}

  // The next block's bytes; empty after the last record.
  std::string_view Next() {
    first_ = next_;
    if (next_ > count_) return {};
    const size_t records = static_cast<size_t>(std::min<int64_t>(kRecordsPerRead, count_ - next_ + 1));
    const size_t got = file_.ReadInto(next_, std::span<char>(buffer_.data(), records * kPlayerRecordLength));
    const size_t whole = got / kPlayerRecordLength;
    next_ += static_cast<int64_t>(whole);
    // A file cut short under us ends the scan.
    if (whole < records) count_ = next_ - 1;
    return std::string_view(buffer_.data(), whole * kPlayerRecordLength);
  }
  // The number of the first record of the block Next gave.
  int64_t First() const { return first_; }

 private:
  const RecordFile& file_;
  int64_t count_;
  int64_t next_ = 1;
  int64_t first_ = 1;
  std::vector<char> buffer_;
};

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
  player.Name = GetText(bytes, 0, kPlayerNameWidth);
  player.LastDate = GetText(bytes, 30, 10);
  player.GamesLeft = GetInt16(bytes, 40);
  player.Cash = GetInt32(bytes, 42);
  player.BestCash = GetInt32(bytes, kBestCashAt);
  return player;
}

std::string PlayerKey(std::string_view full_name) {
  return TrimRight(Left(UpperCase(full_name), static_cast<long>(kPlayerNameWidth)));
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
  RecordBlocks blocks(file);
  for (std::string_view block = blocks.Next(); !block.empty(); block = blocks.Next()) {
    const char* bytes = block.data();
    for (size_t at = 0; at < block.size(); at += kPlayerRecordLength) {
      uint64_t stored = 0;
      std::memcpy(&stored, bytes + at, sizeof stored);
      if (stored == head && std::memcmp(bytes + at, field.data(), kPlayerNameWidth) == 0) {
        return blocks.First() + static_cast<int64_t>(at / kPlayerRecordLength);
      }
    }
  }
  return 0;
}

int64_t BestCashRecord(const RecordFile& file) {
  int64_t best_record = 0;
  int32_t best_cash = 0;
  RecordBlocks blocks(file);
  for (std::string_view block = blocks.Next(); !block.empty(); block = blocks.Next()) {
    for (size_t at = 0; at < block.size(); at += kPlayerRecordLength) {
      const int32_t cash = GetInt32(block, at + kBestCashAt);
      if (cash > best_cash) {
        best_cash = cash;
        best_record = blocks.First() + static_cast<int64_t>(at / kPlayerRecordLength);
      }
    }
  }
  return best_record;
}

}  // namespace knbox
