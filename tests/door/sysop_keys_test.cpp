/*
 * Tests the sysop's keys in two layers. The table runs ApplySysopKey on bare records: it changes
 * the values at once and returns a SysopStep naming what remains to be done. The fixture tests
 * then go through the door's SysopKey, which takes the key from LastKeyCode and also carries out
 * that step, so they can check the redrawn rows, the display switch and the end of the call.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "door/sysop_keys.h"
#include "services/console/pc_keys.h"
#include "tests/support/sysop_fixture.h"

namespace knbox {
namespace {

// Extended keys carry their scan code in the high byte, which keeps them apart from plain
// characters, all below 256.
constexpr int32_t Ext(int scan_code) { return scan_code * 256; }

// The values a sysop key may change.
struct Values {
  // Gathers fields from both CallerRecord and DoorState, so that one comparison catches a key that
  // changes something it should not. The defaults are chosen to make changes visible: the legend
  // is up, some input is waiting, and SysopNext holds the single blank that means no mark.
  int16_t TimeAdjust = 0;
  int32_t SecurityLevel = 100;
  int16_t PrinterOn = 0, PageBell = 0, CallerAlarm = 0;
  std::string SysopNext = " ";
  int16_t HelpLineShown = 1;
  std::string InputResult = "abc";
  bool EndInputNow = false;
  // The defaulted comparison covers each field, so a field added here is checked without further
  // work, provided the test below also fills it.
  bool operator==(const Values&) const = default;
};

// GoogleTest uses this to print both values when a case fails. It has to stay in the namespace of
// Values to be found.
std::ostream& operator<<(std::ostream& out, const Values& v) {
  return out << "{adjust " << v.TimeAdjust << ", level " << v.SecurityLevel << ", printer " << v.PrinterOn << ", bell "
             << v.PageBell << ", alarm " << v.CallerAlarm << ", next '" << v.SysopNext << "', help " << v.HelpLineShown
             << ", input '" << v.InputResult << "', end input " << v.EndInputNow << "}";
}

// An empty pair of braces for before or after stands for the defaults of Values, so a case spells
// out only what differs from them.
struct KeyCase {
  const char* name;
  int32_t key;
  int16_t drop_file_type;
  int16_t chat_active;
  Values before, after;
  SysopStep step;
};

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
Values With(void (*change)(Values&)) {
  Values v;
  change(v);
  return v;
}

// Up subtracts 5 from TimeAdjust because a negative adjustment gives time. F3, F4 and F7 set
// HelpLineShown to 0 and ask for a toggle, which turns it back to 1 and so redraws the legend with
// the new mark. A flag counts as on only at -1, hence 5 becomes -1. Alt-X and Alt-N set their
// letter, or clear it when it is already there, for types 1 and 2; for 3 and 4 they change nothing
// but still ask for a redraw. Escape acts only while a chat is active.
const KeyCase kKeyCases[] = {
    {"up gives five minutes",
     Ext(scan::kUp),
     3,
     0,
     {},
     With([](Values& v) { v.TimeAdjust = -5; }),
     SysopStep::kStatusLine},
    {"down takes five minutes", Ext(scan::kDown), 3, 0, With([](Values& v) { v.TimeAdjust = -5; }),
     With([](Values& v) { v.TimeAdjust = 0; }), SysopStep::kStatusLine},
    {"left lowers the level",
     Ext(scan::kLeft),
     1,
     0,
     {},
     With([](Values& v) { v.SecurityLevel = 99; }),
     SysopStep::kStatusLine},
    {"right raises the level",
     Ext(scan::kRight),
     1,
     0,
     {},
     With([](Values& v) { v.SecurityLevel = 101; }),
     SysopStep::kStatusLine},
    {"home only switches rows", Ext(scan::kHome), 3, 0, {}, {}, SysopStep::kToggleHelpLine},
    {"F3 turns the printer on",
     Ext(scan::kF3),
     3,
     0,
     {},
     With([](Values& v) { v.PrinterOn = -1, v.HelpLineShown = 0; }),
     SysopStep::kToggleHelpLine},
    {"F3 turns the printer off", Ext(scan::kF3), 3, 0, With([](Values& v) { v.PrinterOn = -1; }),
     With([](Values& v) { v.PrinterOn = 0, v.HelpLineShown = 0; }), SysopStep::kToggleHelpLine},
    {"F3 takes an odd printer flag as off", Ext(scan::kF3), 3, 0, With([](Values& v) { v.PrinterOn = 5; }),
     With([](Values& v) { v.PrinterOn = -1, v.HelpLineShown = 0; }), SysopStep::kToggleHelpLine},
    {"F4 toggles the page bell", Ext(scan::kF4), 1, 0, With([](Values& v) { v.PageBell = -1; }),
     With([](Values& v) { v.PageBell = 0, v.HelpLineShown = 0; }), SysopStep::kToggleHelpLine},
    {"F7 toggles the caller alarm",
     Ext(scan::kF7),
     1,
     0,
     {},
     With([](Values& v) { v.CallerAlarm = -1, v.HelpLineShown = 0; }),
     SysopStep::kToggleHelpLine},
    {"F5 shells", Ext(scan::kF5), 3, 0, {}, {}, SysopStep::kShell},
    {"F8 ends the call", Ext(scan::kF8), 3, 0, {}, {}, SysopStep::kEndCall},
    {"F9 switches the local display", Ext(scan::kF9), 3, 0, {}, {}, SysopStep::kToggleDisplay},
    {"F10 starts a chat", Ext(scan::kF10), 3, 0, {}, {}, SysopStep::kChat},
    {"F10 during a chat does nothing", Ext(scan::kF10), 3, 1, {}, {}, SysopStep::kNothing},
    {"alt-x marks a pcboard node",
     Ext(scan::kAltX),
     1,
     0,
     {},
     With([](Values& v) { v.SysopNext = "X"; }),
     SysopStep::kStatusLineWhenShown},
    {"alt-x again clears the mark",
     Ext(scan::kAltX),
     2,
     0,
     With([](Values& v) { v.SysopNext = "X"; }),
     {},
     SysopStep::kStatusLineWhenShown},
    {"alt-x replaces an N mark", Ext(scan::kAltX), 1, 0, With([](Values& v) { v.SysopNext = "N"; }),
     With([](Values& v) { v.SysopNext = "X"; }), SysopStep::kStatusLineWhenShown},
    {"alt-n marks a users.sys node",
     Ext(scan::kAltN),
     2,
     0,
     {},
     With([](Values& v) { v.SysopNext = "N"; }),
     SysopStep::kStatusLineWhenShown},
    {"alt-n again clears the mark",
     Ext(scan::kAltN),
     1,
     0,
     With([](Values& v) { v.SysopNext = "N"; }),
     {},
     SysopStep::kStatusLineWhenShown},
    {"alt-x on door.sys changes nothing", Ext(scan::kAltX), 3, 0, {}, {}, SysopStep::kStatusLineWhenShown},
    {"alt-n on door.sys changes nothing", Ext(scan::kAltN), 4, 0, With([](Values& v) { v.SysopNext = "X"; }),
     With([](Values& v) { v.SysopNext = "X"; }), SysopStep::kStatusLineWhenShown},
    {"escape in a chat ends its input",
     27,
     3,
     1,
     {},
     With([](Values& v) { v.InputResult = "\x1b", v.EndInputNow = true; }),
     SysopStep::kNothing},
    {"escape outside a chat is ordinary", 27, 3, 0, {}, {}, SysopStep::kNothing},
    {"a letter is ordinary input", 'A', 3, 0, {}, {}, SysopStep::kNothing},
    {"the letter with the up arrow's scan code is no arrow", scan::kUp, 3, 0, {}, {}, SysopStep::kNothing},
};

// Fresh records for each case keep one key's effect out of the next. EndInputNow is not copied
// from before, as each case starts with it false.
TEST(ApplySysopKey, EveryKey) {
  for (const KeyCase& c : kKeyCases) {
    CallerRecord caller;
    DoorState state;
    caller.DropFileType = c.drop_file_type;
    caller.SecurityLevel = c.before.SecurityLevel;
    caller.PrinterOn = c.before.PrinterOn;
    caller.PageBell = c.before.PageBell;
    caller.CallerAlarm = c.before.CallerAlarm;
    caller.SysopNext = c.before.SysopNext;
    state.TimeAdjust = c.before.TimeAdjust;
    state.HelpLineShown = c.before.HelpLineShown;
    state.InputResult = c.before.InputResult;
    state.ChatActive = c.chat_active;

    SysopStep step = ApplySysopKey(c.key, caller, state);

    // The order must follow the declaration of Values, since the fields are filled by position.
    Values after{state.TimeAdjust, caller.SecurityLevel, caller.PrinterOn,  caller.PageBell,  caller.CallerAlarm,
                 caller.SysopNext, state.HelpLineShown,  state.InputResult, state.EndInputNow};
    EXPECT_EQ(after, c.after) << "case " << c.name;
    EXPECT_EQ(step, c.step) << "case " << c.name;
  }
}

class SysopKeyTest : public testing::SysopConsoleTest {
 protected:
  void SetUp() override {
    SysopConsoleTest::SetUp();
    WaitingAt(4, 9);
  }
  // SysopKey takes no argument, so the key has to be in LastKeyCode before the call.
  void Key(int scan_code) {
    door.state.LastKeyCode = Ext(scan_code);
    door.SysopKey();
  }
  std::string Row(int row) { return console.Screen().RowText(row); }
};

TEST_F(SysopKeyTest, UpTwiceShowsTenMoreMinutes) {
  door.StatusLine();
  // Asserted, not just expected, because the 70 below means nothing unless the count starts at 60.
  ASSERT_EQ(Row(25).substr(70, 3), " 60");
  Key(scan::kUp);
  Key(scan::kUp);
  EXPECT_EQ(door.state.TimeAdjust, -10);
  EXPECT_EQ(door.caller.MinutesLeftNow, 70);
  EXPECT_EQ(Row(25).substr(70, 3), " 70");
}

// The tenth character is the blank after the level, which shows that 21 has no further digit
// behind it.
TEST_F(SysopKeyTest, LevelChangeIsShownAtOnce) {
  door.caller.SecurityLevel = 20;
  Key(scan::kRight);
  EXPECT_EQ(Row(25).substr(14, 10), "Sec(0)=21 ");
}

// Starting from -1, the first press gives N and the second Y. HelpLineShown is 1 after both, since
// each press redraws the legend and does not switch it away.
TEST_F(SysopKeyTest, F3TwiceShowsTheMarkEachTime) {
  door.caller.PrinterOn = -1;
  Key(scan::kF3);
  EXPECT_EQ(door.state.HelpLineShown, 1);
  EXPECT_EQ(Row(25).substr(0, 13), "  F3=Print[N]");
  Key(scan::kF3);
  EXPECT_EQ(door.caller.PrinterOn, -1);
  EXPECT_EQ(door.state.HelpLineShown, 1);
  EXPECT_EQ(Row(25).substr(0, 13), "  F3=Print[Y]");
}

// The legend is put up first so that the redraw can be seen: Alt-X brings the status rows back.
// Offset 73 is column 74, blank here although SysopNext holds N.
TEST_F(SysopKeyTest, AltXOnDoorSysOnlyRedraws) {
  door.caller.SysopNext = "N";
  door.ToggleHelpLine();
  ASSERT_NE(Row(25).substr(59, 9), "HOME=Help");
  Key(scan::kAltX);
  EXPECT_EQ(door.caller.SysopNext, "N");
  EXPECT_EQ(Row(25).substr(59, 9), "HOME=Help");
  EXPECT_EQ(door.state.HelpLineShown, 0);
  EXPECT_EQ(Row(24)[73], ' ');
}

// The mark's cell has the status colour with the blink bit set.
TEST_F(SysopKeyTest, AltXOnPcboardShowsTheBlinkingMark) {
  door.caller.DropFileType = 1;
  Key(scan::kAltX);
  EXPECT_EQ(console.Screen().Cell(24, 74).ch, 'X');
  EXPECT_EQ(console.Screen().Cell(24, 74).attr, 0xF0);
}

// The mark is still recorded while the display is off; only the drawing is left out.
TEST_F(SysopKeyTest, AltXWithDisplayOffDrawsNothing) {
  door.caller.DropFileType = 2;
  Key(scan::kF9);
  ScreenImage blank = console.Screen().CopyScreen();
  Key(scan::kAltX);
  EXPECT_EQ(door.caller.SysopNext, "X");
  EXPECT_EQ(console.Screen().CopyScreen(), blank);
}

// Home sets HelpLineShown to 1 unseen. Turning the display on then draws the status rows and not
// the legend, so the flag must fall back to 0 to match the screen.
TEST_F(SysopKeyTest, F9OffThenHomeFlipsWithoutDrawing) {
  Key(scan::kF9);
  ScreenImage blank = console.Screen().CopyScreen();
  Key(scan::kHome);
  EXPECT_EQ(door.state.HelpLineShown, 1);
  EXPECT_EQ(console.Screen().CopyScreen(), blank);
  Key(scan::kF9);
  EXPECT_EQ(door.caller.ScreenDisplay, -1);
  EXPECT_EQ(door.state.HelpLineShown, 0) << "turning the display on draws the status rows";
  EXPECT_EQ(Row(25).substr(59, 9), "HOME=Help");
}

// ExitCodeOf gives -1 when the code under test returns normally, so any other value means that the
// call ended.
TEST_F(SysopKeyTest, F8EndsTheCallWithTheFarewell) {
  door.caller.DropFilePath = "DOOR.SYS";
  EXPECT_NE(ExitCodeOf([&] { Key(scan::kF8); }), -1);
  EXPECT_NE(line.sent.find("Thank you for using"), std::string::npos);
}

}  // namespace
}  // namespace knbox
