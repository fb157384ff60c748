/*
 * Checks that Utf8Line, laid over another line, turns the caller's UTF-8 into the game's CP437
 * bytes and back, and passes bytes through unchanged when that is switched off. A test feeds or
 * inspects the FakeLine underneath and calls the wrapper through the SerialLine interface;
 * counting, peeking, skipping and reading there work in decoded characters.
 */
#include "services/line/utf8_line.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fakes/fake_line.h"

namespace knbox {
namespace {

class Utf8LineTest : public ::testing::Test {
 protected:
  Utf8LineTest() {
    uint16_t status = 0;
    line_->CommOpen(2, status, false);
    utf8_line_.SpeakUtf8(true);
  }
  std::string ReadAll() {
    std::string got;
    while (line_->CommBytesWaiting() > 0) got += static_cast<char>(line_->CommReadByte());
    return got;
  }

  // Declared before the wrapper, which takes it at construction, so it is built first and
  // destroyed last.
  testing::FakeLine fake;
  Utf8Line utf8_line_{fake};
  testing::FakeLine* fake_ = &fake;
  SerialLine* line_ = &utf8_line_;
};

TEST_F(Utf8LineTest, SendsUtf8InOneWrite) {
  line_->CommSendText("\x1B[2J\xC9\xCD\xBB");
  EXPECT_EQ(fake_->sent, "\x1B[2J\u2554\u2550\u2557");
  EXPECT_EQ(fake_->writes, 1);
}

TEST_F(Utf8LineTest, CountsAndReadsCharactersNotBytes) {
  fake_->Feed(
      "\u2550\u00E9"
      "a");
  // Six bytes, three for U+2550, two for U+00E9 and one for a, count as three.
  EXPECT_EQ(line_->CommBytesWaiting(), 3);
  EXPECT_EQ(ReadAll(),
            "\xCD\x82"
            "a");
  // Reading with nothing waiting gives 0 and does not block.
  EXPECT_EQ(line_->CommReadByte(), 0);
}

TEST_F(Utf8LineTest, PeekShowsTheCharactersDecoded) {
  fake_->Feed(
      "\u2550\u00E9"
      "a");
  ASSERT_EQ(line_->CommBytesWaiting(), 3);
  EXPECT_EQ(line_->CommPeekWaiting(),
            "\xCD\x82"
            "a");
  line_->CommSkipWaiting(2);
  EXPECT_EQ(ReadAll(), "a");
  EXPECT_EQ(line_->CommPeekWaiting(), "");
}

TEST_F(Utf8LineTest, AHalfCharacterWaitsForTheRest) {
  fake_->Feed("\xE2\x95");
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  fake_->Feed("\x90");
  EXPECT_EQ(ReadAll(), "\xCD");
}

TEST_F(Utf8LineTest, PurgeDropsDecodedAndHalfCharacters) {
  fake_->Feed("xy\xE2\x95");
  EXPECT_EQ(line_->CommBytesWaiting(), 2);
  line_->CommPurgeInput();
  fake_->Feed(
      "\x90"
      "z");
  // 0x90 would have completed E2 95 to U+2550, read as 0xCD. With the half dropped it stands alone
  // and reads as a question mark.
  EXPECT_EQ(ReadAll(), "?z");
}

TEST_F(Utf8LineTest, TheCarrierIsTheWrappedLines) {
  fake_->Feed("abc");
  fake_->DropCarrier();
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  EXPECT_TRUE(line_->CommCarrierLost());
  EXPECT_TRUE(line_->CarrierLostEventRaised());
  line_->CommSendText("\xCD");
  EXPECT_EQ(fake_->sent, "");
}

// Until the caller is known to speak UTF-8, and again once he is taken
// for CP437, the bytes are the kit's own both ways.
TEST_F(Utf8LineTest, ACp437CallerGetsEveryByteAsItIs) {
  utf8_line_.SpeakUtf8(false);
  line_->CommSendText("\x1B[2J\xC9\xCD\xBB");
  EXPECT_EQ(fake_->sent, "\x1B[2J\xC9\xCD\xBB");
  fake_->Feed("\xC3\xA9xy");
  // As UTF-8, C3 A9 would be one character and the count 3.
  EXPECT_EQ(line_->CommBytesWaiting(), 4);
  EXPECT_EQ(line_->CommPeekWaiting(), "\xC3\xA9xy");
  line_->CommSkipWaiting(1);
  EXPECT_EQ(ReadAll(), "\xA9xy");
}

TEST_F(Utf8LineTest, SwitchingForgetsAHalfCharacter) {
  fake_->Feed("\xE2\x95");
  EXPECT_EQ(line_->CommBytesWaiting(), 0);
  utf8_line_.SpeakUtf8(false);
  utf8_line_.SpeakUtf8(true);
  fake_->Feed("\x90z");
  EXPECT_EQ(ReadAll(), "?z");
}

}  // namespace
}  // namespace knbox
