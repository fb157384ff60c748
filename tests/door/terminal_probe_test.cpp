/*
 * Tests how the door tells a UTF-8 terminal from a CP437 one. It compares two cursor reports, one
 * from before and one from after the probe character: a move of one column means UTF-8.
 */
#include "door/terminal_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/dos.h"

namespace knbox {
namespace {

// The reader's verdict once all of bytes have come.
std::optional<bool> VerdictOf(const std::string& bytes) {
  // Feeding stops at the first verdict, so later bytes cannot change it.
  Utf8ProbeReader reader;
  std::optional<bool> verdict;
  for (char c : bytes) {
    if (!verdict) verdict = reader.Take(static_cast<uint8_t>(c));
  }
  return verdict;
}

TEST(Utf8ProbeReader, ReadsTheTwoReportsOutOfWhateverComes) {
  // A report in column 1 sets the starting place, and a newer one replaces it, which is how stale
  // reports drop out. The next report elsewhere decides: true only for column 2 of the same row.
  const struct {
    const char* name;
    std::string bytes;
    std::optional<bool> moved_one;
  } cases[] = {
      {"one column: UTF-8", "\x1b[5;1R\x1b[5;2R", true},
      {"two columns: CP437", "\x1b[5;1R\x1b[5;3R", false},
      {"three columns", "\x1b[5;1R\x1b[5;4R", false},
      {"row 24, large numbers", "\x1b[24;1R\x1b[24;2R", true},
      {"leading zeros", "\x1b[05;001R\x1b[05;002R", true},
      {"another row", "\x1b[5;1R\x1b[6;2R", false},
      {"only the first report", "\x1b[5;1R", std::nullopt},
      {"nothing in column 1 first", "\x1b[5;2R\x1b[5;3R", std::nullopt},
      {"a stale report before", "\x1b[9;40R\x1b[5;1R\x1b[5;2R", true},
      {"a stale report in column 1 before", "\x1b[9;1R\x1b[5;1R\x1b[5;2R", true},
      {"the same place twice: no verdict yet", "\x1b[1;1R\x1b[1;1R", std::nullopt},
      {"keys around the reports", "x\x1b[5;1Ry\r\x1b[5;2R", true},
      {"a broken report is none", "\x1b[5;1R\x1b[5x;2R", std::nullopt},
      {"an escape restarts a report", "\x1b[5\x1b[5;1R\x1b[5;2R", true},
      {"no bracket",
       "\x1b"
       "5;1R\x1b"
       "5;2R",
       std::nullopt},
      {"a number too long", "\x1b[5;1R\x1b[5;99999999999999999992R", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(VerdictOf(c.bytes), c.moved_one) << c.name;
}

TEST(Utf8ProbeWaitMs, AFewTimesTheAnsiAnswerWithinBounds) {
  // The wait is three times the answer, but at least 1000 and at most this value: 333 gives 999,
  // raised to 1000, and 1500 gives 4500, cut to most.
  const int64_t most = kProbeAttempts * DelayMs(kProbeDelay);
  const struct {
    int64_t answer_ms, wait_ms;
  } cases[] = {{0, 1000}, {20, 1000}, {333, 1000}, {500, 1500}, {1000, 3000}, {1500, most}, {3900, most}};
  for (const auto& c : cases) EXPECT_EQ(Utf8ProbeWaitMs(c.answer_ms), c.wait_ms) << c.answer_ms;
}

TEST(Utf8Probe, TheCharacterIsTwoPrintableCp437BytesAndIsErased) {
  // The eraser overwrites as many columns as the probe took, then returns to column 1.
  EXPECT_EQ(kUtf8Probe.substr(0, 1), "\r") << "written at the row's start";
  EXPECT_EQ(Utf8ProbeEraser(true), "\r \r");
  EXPECT_EQ(Utf8ProbeEraser(false), "\r  \r");
}

}  // namespace
}  // namespace knbox
