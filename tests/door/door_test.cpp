/*
 * Checks how a door ends when its drop file is missing or cannot be read whole. Each test makes
 * the call through ExitCodeOf, then looks at what it left on the local screen, on the simulated
 * clock and in PORTICO.ERR. A missing file is logged, while a short PCBOARD.SYS is not.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/dos.h"
#include "tests/support/door_fixture.h"

namespace knbox {
namespace {

using testing::DoorFixture;
using testing::TempDir;

class DropFileCheckTest : public ::testing::Test {
 protected:
  DoorFixture f;
};

TEST_F(DropFileCheckTest, PresentFileReturns) {
  TempDir::Write("DOOR.SYS", "COM2:\r\n");
  // -1 means the call returned without ending the program; the tests below get the exit code 0
  // instead.
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.CheckDropFile("DOOR.SYS", 30); }), -1);
  EXPECT_FALSE(TempDir::Exists("PORTICO.ERR"));
  EXPECT_EQ(f.console.bells, 0);
}

TEST_F(DropFileCheckTest, MissingFileIsShownLoggedAndEndsTheProgram) {
  std::string notice;
  // Reads the notice at the first clock advance, while it is being shown, so that the report drawn
  // afterwards on the same screen cannot disturb the comparison.
  f.clock.on_advance = [&](int64_t) {
    if (notice.empty()) notice = f.door.Screen().RowText(19).substr(19, 27);
  };
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.CheckDropFile("DOOR.SYS", 30); }), 0);
  EXPECT_EQ(notice, "Error reading System File!!");
  EXPECT_EQ(f.door.Screen().RowText(20).substr(19, 14), "File not found");
  const std::string log = TempDir::Read("PORTICO.ERR");
  EXPECT_EQ(log.substr(0, 36), "Portico: ERROR #  53  in Line 30  ON");
  EXPECT_EQ(f.door.caller.LocalMode, 1);
  // The four-second notice and then the report's two seconds.
  EXPECT_EQ(f.clock.MonotonicMs(), DelayMs(4) + DelayMs(2));
}

TEST_F(DropFileCheckTest, ShortPcboardSysEndsWithoutALog) {
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.RefuseShortPcboardSys(); }), 0);
  EXPECT_EQ(f.console.bells, 1);
  EXPECT_EQ(f.door.Screen().RowText(1).substr(0, 25), "Error reading PCBOARD.SYS");
  EXPECT_EQ(f.clock.MonotonicMs(), DelayMs(4));
  EXPECT_FALSE(TempDir::Exists("PORTICO.ERR"));
}

}  // namespace
}  // namespace knbox
