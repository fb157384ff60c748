// USER.DAT's 50-byte records: each field at its offset, long names cut, and
// the whole-file scans that look at the records' bytes in place.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/player_record.h"
#include "services/files/record_file.h"
#include "services/text_helpers.h"
#include "tests/fakes/temp_dir.h"

namespace knbox::testing {
namespace {

// Checks how a player record turns into fifty bytes and back, and how two scans find a record in a
// file of them. The name takes 30 bytes, the date 10, the games 2 and each of the two money fields
// 4, low byte first. The scan tests lean on that encoding: FileOf joins encoded records into a
// whole file, and a scan answers with a record number counted from 1, or 0 for none.
TEST(PlayerRecordBytes, FieldsAtTheirOffsets) {
  PlayerRecord p{"JOHN DOE", "12-22-2026", 7, -2, 0x01020304};
  // The length 2 is needed because a literal taken without a length ends at its first zero byte,
  // which would drop the high byte of the 7. The cash of -2 is FE FF FF FF in two's complement,
  // low byte first.
  std::string want = std::string("JOHN DOE") + std::string(22, ' ') + "12-22-2026" + std::string("\x07\x00", 2) +
                     std::string("\xFE\xFF\xFF\xFF", 4) + std::string("\x04\x03\x02\x01", 4);
  EXPECT_EQ(EncodePlayer(p), want);
  PlayerRecord back = DecodePlayer(want);
  EXPECT_EQ(TrimRight(back.Name), "JOHN DOE");
  EXPECT_EQ(back.LastDate, "12-22-2026");
  EXPECT_EQ(back.GamesLeft, 7);
  EXPECT_EQ(back.Cash, -2);
  EXPECT_EQ(back.BestCash, 0x01020304);
}

TEST(PlayerRecordBytes, LongNamesAreCutAtThirty) {
  PlayerRecord p{std::string(40, 'X'), "01-01-2026", 1, 1, 1};
  // The 31st byte is the first digit of the date, so the ten surplus letters must not push the
  // next field along.
  EXPECT_EQ(EncodePlayer(p).substr(0, 31), std::string(30, 'X') + "0");
  EXPECT_EQ(PlayerKey(ShownText("abcdefghijklmnopqrstuvwxyzabcdefgh")), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
  EXPECT_EQ(PlayerKey(ShownText("John Doe")), "JOHN DOE");
}

// A name edited into the file, or a caller's, is filed and read back with
// blanks for its control bytes.
TEST(PlayerRecordBytes, ControlBytesInNamesAreBlanks) {
  const PlayerRecord edited{"MAL\x1b[2JORY\x07", "12-22-2026", 1, 1, 1};
  // The escape byte becomes the blank after MAL; the bell becomes a trailing blank, which
  // TrimRight removes.
  EXPECT_EQ(TrimRight(DecodePlayer(EncodePlayer(edited)).Name), "MAL [2JORY");
  // The bell's blank and the typed one both stay, hence two blanks before DOE, while the one from
  // the closing 0x7F is gone from the key.
  EXPECT_EQ(PlayerKey(ShownText("Eve\x1b]0;x\x07 Doe\x7f")), "EVE ]0;X  DOE");
}

// A file of players "PLAYER n" (n from 1), the given records put in at
// their numbers.
std::string FileOf(int64_t count, const std::vector<std::pair<int64_t, PlayerRecord>>& placed) {
  std::string bytes;
  for (int64_t r = 1; r <= count; ++r) {
    // Fillers have a best cash of 1, so a case in which nobody is above 0 has to place a record at
    // each number.
    PlayerRecord p{"PLAYER " + std::to_string(r), "12-22-2026", 1, 1, 1};
    for (const auto& [at, record] : placed) {
      if (at == r) p = record;
    }
    bytes += EncodePlayer(p);
  }
  return bytes;
}

// A key must match the name field up to its last padding blank, so JOHN DOE does not find JOHN
// DOEBERT. In the partial-record case the 40 trailing bytes hold the complete name and date, and
// still do not count.
TEST(PlayerScans, FindPlayerRecordComparesTheWholeNameField) {
  const PlayerRecord john{"JOHN DOE", "12-22-2026", 1, 1, 1};
  struct Case {
    const char* label;
    std::string bytes;
    std::string key;
    int64_t want;
  } cases[] = {
      {"empty file", "", "JOHN DOE", 0},
      {"first record", FileOf(3, {{1, john}}), "JOHN DOE", 1},
      {"first of two", FileOf(5, {{2, john}, {4, john}}), "JOHN DOE", 2},
      {"a longer name with the key in front", FileOf(3, {{1, {"JOHN DOEBERT", "", 1, 1, 1}}}), "JOHN DOE", 0},
      {"the same first eight letters", FileOf(3, {{2, {"JOHN DOX", "", 1, 1, 1}}}), "JOHN DOE", 0},
      {"a shorter key", FileOf(3, {{3, {"JO", "", 1, 1, 1}}}), "JO", 3},
      {"inner blanks", FileOf(3, {{2, {"  MARY  ANN", "", 1, 1, 1}}}), "  MARY  ANN", 2},
      {"thirty letters", FileOf(3, {{3, {std::string(30, 'Q'), "", 1, 1, 1}}}), std::string(30, 'Q'), 3},
      {"a blank name", FileOf(3, {{2, {"", "", 1, 1, 1}}}), "", 2},
      {"last of the first block", FileOf(16390, {{16384, john}}), "JOHN DOE", 16384},
      {"first of the second block", FileOf(16390, {{16385, john}}), "JOHN DOE", 16385},
      {"a partial record is none", FileOf(2, {}) + EncodePlayer(john).substr(0, 40), "JOHN DOE", 0},
  };
  for (const Case& c : cases) {
    // Declared before the file, so the directory is destroyed after the file object.
    TempDir dir;
    TempDir::Write(kPlayerFile, c.bytes);
    RecordFile file(kPlayerFile, kPlayerRecordLength);
    EXPECT_EQ(FindPlayerRecord(file, c.key), c.want) << "case " << c.label;
  }
}

TEST(PlayerScans, BestCashRecordTakesTheFirstOfTheHighest) {
  // Only the best cash varies. Cash itself stays 1, so a scan that read the wrong money field
  // would miss the expected record.
  auto best = [](int32_t cash) { return PlayerRecord{"BEST", "12-22-2026", 1, 1, cash}; };
  struct Case {
    const char* label;
    std::string bytes;
    int64_t want;
  } cases[] = {
      {"empty file", "", 0},
      {"nobody above 0", FileOf(3, {{1, best(0)}, {2, best(-5)}, {3, best(0)}}), 0},
      {"one above", FileOf(3, {{1, best(0)}, {2, best(7)}, {3, best(0)}}), 2},
      {"a tie keeps the earlier", FileOf(4, {{2, best(900)}, {4, best(900)}}), 2},
      {"the highest", FileOf(4, {{1, best(900)}, {3, best(2500)}}), 3},
      {"the highest 32-bit cash", FileOf(3, {{3, best(0x7FFFFFFF)}}), 3},
      {"in the second block", FileOf(16390, {{16388, best(5000)}}), 16388},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TempDir::Write(kPlayerFile, c.bytes);
    RecordFile file(kPlayerFile, kPlayerRecordLength);
    EXPECT_EQ(BestCashRecord(file), c.want) << "case " << c.label;
  }
}

}  // namespace
}  // namespace knbox::testing
