// USER.DAT's 50-byte records: each field at its offset, long names cut, and
// the fields that whole-file scans read straight from a record's bytes,
// against what decoding the record gives.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/player_record.h"
#include "services/text_helpers.h"

namespace knbox::testing {
namespace {

TEST(PlayerRecordBytes, FieldsAtTheirOffsets) {
  PlayerRecord p{"JOHN DOE", "12-22-2026", 7, -2, 0x01020304};
  std::string want = std::string("JOHN DOE") + std::string(22, ' ') + "12-22-2026" +
                     std::string("\x07\x00", 2) + std::string("\xFE\xFF\xFF\xFF", 4) +
                     std::string("\x04\x03\x02\x01", 4);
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
  EXPECT_EQ(EncodePlayer(p).substr(0, 31), std::string(30, 'X') + "0");
  EXPECT_EQ(PlayerKey("abcdefghijklmnopqrstuvwxyzabcdefgh"), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
  EXPECT_EQ(PlayerKey("John Doe"), "JOHN DOE");
}

struct FieldCase {
  const char* label;
  std::string name;  // as stored, before padding
  const char* want_name;
  int32_t best_cash;
};

TEST(PlayerRecordFields, NameWithoutPaddingAndBestCash) {
  const std::array<FieldCase, 5> cases = {{
      {"short name", "JOHN DOE", "JOHN DOE", 1000},
      {"inner blanks kept", "  MARY  ANN", "  MARY  ANN", -1},
      {"full thirty letters", std::string(30, 'Q'), "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", 0x7FFFFFFF},
      {"blank name", "", "", 0},
      {"blank after the name's end only", "A B", "A B", -2147483647 - 1},
  }};
  for (const FieldCase& c : cases) {
    const std::string bytes = EncodePlayer({c.name, "12-22-2026", 3, 5, c.best_cash});
    EXPECT_EQ(StoredName(bytes), c.want_name) << "case " << c.label;
    EXPECT_EQ(StoredBestCash(bytes), c.best_cash) << "case " << c.label;
    EXPECT_EQ(StoredBestCash(bytes), DecodePlayer(bytes).BestCash) << "case " << c.label;
  }
}

}  // namespace
}  // namespace knbox::testing
