// A player's record in USER.DAT, the ledger of the month's players.
//
// USER.DAT: fixed 50-byte records, no header; record r at (r - 1) x 50.
//   offset 0   30 bytes  Name       upper-cased full name, blank padded, cut at 30
//   offset 30  10 bytes  LastDate   "mm-dd-yyyy" of the call that last wrote it
//   offset 40   2 bytes  GamesLeft  16-bit signed little-endian
//   offset 42   4 bytes  Cash       32-bit signed little-endian
//   offset 46   4 bytes  BestCash   32-bit signed little-endian, the month's best
// A partial record at the end of the file is not a record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace knbox {

class RecordFile;

struct PlayerRecord {
  std::string Name;
  std::string LastDate;
  int16_t GamesLeft = 0;
  int32_t Cash = 0;
  int32_t BestCash = 0;
};

constexpr int kPlayerRecordLength = 50;
constexpr size_t kPlayerNameWidth = 30;
constexpr const char* kPlayerFile = "USER.DAT";

std::string EncodePlayer(const PlayerRecord& player);
PlayerRecord DecodePlayer(std::string_view bytes);

// The name a caller is filed under: upper-cased and held to the field's 30
// characters, so a longer name still finds its own record again.
std::string PlayerKey(std::string_view full_name);

// Fields read straight from a record's bytes, for scans that decode only
// the records they keep: the name without its padding, and the best cash.
std::string_view StoredName(std::string_view bytes);
int32_t StoredBestCash(std::string_view bytes);

// Hands each record of the file, in order, to visit with its number and its
// bytes, reading thousands of records at a time; stops early when visit
// returns false.
void ForEachPlayer(const RecordFile& file,
                   const std::function<bool(int64_t, std::string_view)>& visit);

}  // namespace knbox
