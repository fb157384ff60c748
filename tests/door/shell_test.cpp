/*
 * Checks the sysop's shell to DOS in the middle of a caller's input. The fixture leaves the door
 * at row 7, column 15 with 50 typed; after the shell the caller has been told twice and paused,
 * and the input, cursor and screen are as before. The last test uses a console that is not
 * attached and expects no effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/console/local_console.h"
#include "services/console/pc_keys.h"
#include "tests/support/sysop_fixture.h"

namespace knbox {
namespace {

class ShellTest : public testing::SysopConsoleTest {
 protected:
  void SetUp() override {
    SysopConsoleTest::SetUp();
    WaitingAt(7, 15);
    door.state.InputResult = "50";
    console.Screen().WriteDevice("\x1b[3;1HYOUR BET");
  }
  size_t SentAt(const std::string& text) { return line.sent.find(text); }
};

TEST_F(ShellTest, CallerIsToldAndTheInputGoesOn) {
  // Fed ahead because ShellToDos returns only after the pause, when it would be too late to
  // answer.
  line.Feed("\r");  // the caller answers the pause after the shell
  door.ShellToDos();

  EXPECT_EQ(console.shells, 1);
  size_t left = SentAt("Sysop has exited to DOS ...");
  size_t back = SentAt("I'm back. Thanks for waiting!");
  size_t pause = SentAt("Press");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  ASSERT_NE(pause, std::string::npos);
  EXPECT_LT(left, back);
  EXPECT_LT(back, pause);

  EXPECT_EQ(door.state.InputResult, "50");
  EXPECT_EQ(door.state.Row, 7);
  EXPECT_EQ(door.state.Column, 15);
  EXPECT_FALSE(door.state.WideWindow);
  EXPECT_EQ(console.Screen().WindowBottom(), 23);
  EXPECT_EQ(console.Screen().RowText(3).substr(0, 8), "YOUR BET");
}

TEST_F(ShellTest, F5FromTheKeyHandlerShells) {
  line.Feed("\r");
  // The scan code sits in the high byte, and the low byte stays zero.
  door.state.LastKeyCode = scan::kF5 * 256;
  door.SysopKey();
  EXPECT_EQ(console.shells, 1);
  EXPECT_EQ(door.state.InputResult, "50");
}

TEST(ShellWithoutConsole, DoesNothingAtAll) {
  testing::TempDir dir;
  testing::FakeLine line;
  testing::FakeClock clock;
  std::unique_ptr<LocalConsole> headless = MakeHeadlessConsole();
  ASSERT_FALSE(headless->Attached());
  Door door{line, *headless, clock};
  uint16_t status = 0;
  line.CommOpen(2, status, false);
  // With the line open and the display flag on, the unattached console is the reason left for
  // doing nothing.
  door.caller.ScreenDisplay = -1;
  door.state.InputResult = "50";
  ScreenImage before = headless->Screen().CopyScreen();

  door.ShellToDos();

  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(door.state.InputResult, "50");
  EXPECT_EQ(headless->Screen().CopyScreen(), before);
}

}  // namespace
}  // namespace knbox
