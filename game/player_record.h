// A player's record in USER.DAT, the ledger of the month's players.
//
// USER.DAT: fixed 50-byte records, no header; record r at (r - 1) x 50.
//   offset 0   30 bytes  Name       upper-cased full name, blank padded, cut at 30
//   offset 30  10 bytes  LastDate   "mm-dd-yyyy" of the call that last wrote it
//   offset 40   2 bytes  GamesLeft  16-bit signed little-endian
//   offset 42   4 bytes  Cash       32-bit signed little-endian
//   offset 46   4 bytes  BestCash   32-bit signed little-endian, the month's best
// A partial record at the end of the file is not a record.
//
// Locks, for the nodes that share the file: a call holds its player's 50
// bytes for the whole call, so the same player cannot play on two nodes at
// once; the gate, one byte far past any record, is held while a node looks
// a player up and adds one, saves one, or crowns the month's champion and
// deletes the file. The gate is a byte of its own rather than the whole file
// so that it never waits for the records that calls hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/files/file_lock.h"
#include "services/shown_text.h"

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
constexpr size_t kBestCashField = 46;
constexpr const char* kPlayerFile = "USER.DAT";

std::string EncodePlayer(const PlayerRecord& player);
// The name's control bytes read as blanks: the name goes on to the hall of
// fame and its screen.
PlayerRecord DecodePlayer(std::string_view bytes);

// The name a caller is filed under: his shown name upper-cased and held to
// the field's 30 characters, so a longer name still finds its own record
// again.
std::string PlayerKey(const ShownText& full_name);
// The 30 bytes of the name field a record filed under key holds.
std::string NameField(std::string_view key);

constexpr ByteRange kLedgerGate{int64_t{1} << 40, 1};
// The bytes of record r.
ByteRange PlayerRange(int64_t r);

// Scans of the whole file in blocks (RecordScan) that look at each record's
// bytes in place, decoding none of them. A file cut shorter under a scan is
// scanned again, and one that keeps shrinking is error 57 naming it; a
// sparse one is error 13.
// The first record (from 1) filed under key (a PlayerKey), 0 when none is.
int64_t FindPlayerRecord(const RecordFile& file, std::string_view key);
// The first record with the highest best cash above 0; 0 when none is
// above 0.
int64_t BestCashRecord(const RecordFile& file);

}  // namespace knbox
