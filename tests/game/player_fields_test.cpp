// The fields that whole-file scans of USER.DAT read straight from a
// record's bytes, against what decoding the record gives.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/player_record.h"

namespace knbox::testing {
namespace {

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
