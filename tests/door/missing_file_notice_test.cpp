// A missing screen or raw file: the caller sees only "File not found!", the
// sysop's screen also names the file the door looked for, on the notice's
// row, without moving either cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/fakes/door_fixture.h"

namespace knbox {
namespace {

using testing::DoorFixture;

constexpr std::string_view kNotice = "File not found!";

struct Case {
  const char* name;
  bool raw;            // ShowRawFile, else ShowScreenFile
  std::string file;    // as the game names it
  int row;             // output row before the call
  int screen_display;  // -1 on, 0 off
  std::string note;    // expected after the notice on the local row; empty: none
  int notice_row;      // where the notice stands afterwards
};

// C: is mapped for the DOS-name case.
class MissingFileNotice : public ::testing::Test {
 protected:
  void SetUp() override { setenv("DRIVE_C", "/srv/bbs", 1); }
  void TearDown() override { unsetenv("DRIVE_C"); }
};

TEST_F(MissingFileNotice, NamesTheFileOnTheLocalScreenOnly) {
  const std::string long_name(60, 'X');
  const Case cases[] = {
      {"screen file", false, "NOSUCH.SCR", 5, -1, " (NOSUCH.SCR)", 6},
      {"raw file", true, "BYE.ANS", 5, -1, " (BYE.ANS)", 6},
      {"name given with spaces", false, "  INTRO.SCR ", 5, -1, " (INTRO.SCR)", 6},
      {"DOS name through the drive map", true, "C:\\DOORS\\BYE.ANS", 5, -1, " (/srv/bbs/DOORS/BYE.ANS)", 6},
      {"notice on the last row scrolls up with its name", false, "NOSUCH.SCR", 22, -1, " (NOSUCH.SCR)", 22},
      {"long name cut at the right edge", false, long_name, 5, -1, " (" + long_name + ")", 6},
      {"local display off", false, "NOSUCH.SCR", 5, 0, "", 6},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.RemoteAnsiCaller();
    f.door.state.DoorStartMinute = 600;
    f.door.caller.LogonMinute = 600;
    f.door.caller.ScreenDisplay = static_cast<int16_t>(c.screen_display);
    f.door.Screen().ClearWindow();
    f.door.Screen().SetCursor(c.row, 1);
    f.door.state.Row = static_cast<int16_t>(c.row);
    f.door.state.Column = 1;
    f.TakeSent();

    if (c.raw) {
      f.door.ShowRawFile(c.file, 0, 0);
    } else {
      f.door.ShowScreenFile(c.file, 0, 1);
    }

    const std::string sent = f.TakeSent();
    EXPECT_NE(sent.find(kNotice), std::string::npos) << "case " << c.name;
    EXPECT_EQ(sent.find(c.file.substr(c.file.find_first_not_of(' '), 6)), std::string::npos)
        << "case " << c.name << ": the caller is shown the name";
    const std::string row = f.door.Screen().RowText(c.notice_row);
    const size_t at = row.find(kNotice);
    if (c.screen_display == -1) {
      ASSERT_NE(at, std::string::npos) << "case " << c.name << ": " << row;
      const size_t after = at + kNotice.size();
      EXPECT_EQ(row.substr(after), (c.note + std::string(80, ' ')).substr(0, 80 - after)) << "case " << c.name;
      EXPECT_EQ(f.door.Screen().Cell(c.notice_row, static_cast<int>(after) + 2).attr,
                f.door.Screen().Cell(c.notice_row, static_cast<int>(at) + 1).attr)
          << "case " << c.name;
    }
    for (int r = 1; r <= 23; ++r) {
      if (r == c.notice_row && c.screen_display == -1) continue;
      EXPECT_EQ(f.door.Screen().RowText(r).find('('), std::string::npos) << "case " << c.name << ", row " << r;
    }
    if (c.screen_display == -1) {
      // Still in step with the caller's screen.
      EXPECT_EQ(f.door.Screen().CursorRow(), f.door.state.Row) << "case " << c.name;
      EXPECT_EQ(f.door.Screen().CursorColumn(), 1) << "case " << c.name;
    }
  }
}

}  // namespace
}  // namespace knbox
