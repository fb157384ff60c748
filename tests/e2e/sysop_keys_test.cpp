// The sysop at the console of a running call: keys pressed on the console's
// pseudo-terminal (as an xterm sends them) change what goes back to the BBS,
// end the call, open a chat with the caller, or run a shell on the console
// while the caller waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/terminal_screen.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

const char* kUp = "\x1bOA";
const char* kDown = "\x1bOB";
const char* kRight = "\x1bOC";
const char* kLeft = "\x1bOD";
const char* kHome = "\x1bOH";
const char* kF3 = "\x1bOR";
const char* kF4 = "\x1bOS";
const char* kF5 = "\x1b[15~";
const char* kF7 = "\x1b[18~";
const char* kF8 = "\x1b[19~";
const char* kF10 = "\x1b[21~";

void SetUpNode(const PlayDir& dir) {
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
}

CallOptions Fast() {
  CallOptions o;
  o.args = {"door.cfg"};
  o.faketime = "@2026-12-22 10:00:00 x10";
  o.env["SHELL"] = "/bin/sh";
  return o;
}

// Sysop keys at the command prompt, then an unknown command typed at the
// console: the keys are taken in order, so when the caller sees the prompt
// again the door has handled them all, and the prompt shows the minutes the
// caller has now.
bool PressKeys(Call& call, const std::vector<std::string>& keys) {
  std::string typed;
  for (const std::string& key : keys) typed += key;
  call.SendConsole(typed + "X");
  return call.WaitFor(CommandPrompt());
}

bool AnswerLeavingPauses(Call& call) {
  for (int pause = 0; pause < 3; ++pause) {
    if (!call.WaitFor(") to Continue")) return false;
    call.Send("\r");
  }
  return true;
}

// DOOR.SYS as written back with some lines changed (1-based line numbers),
// line 17 in its dashed form and line 19 the minutes left now.
std::string DoorSysBack(const std::vector<std::pair<int, std::string>>& changes, int minutes) {
  std::vector<std::string> lines = DoorSysLines();
  lines[16] = "01-15-95";
  lines[18] = std::to_string(minutes);
  for (const auto& [line, text] : changes) lines[line - 1] = text;
  return PlayDir::Lines(lines);
}

// The time keys move the minutes left by five each, the level keys the
// security level by one, F3, F4 and F7 toggle the printer, page-bell and
// alarm flags; Home only shows the key legend.
// The caller presses Enter at "Press (ENTER) to Continue" and gets the
// screen back as it was before the sysop broke in, the bet prompt included.
// The redraw comes in many writes: wait until it is complete.
void ExpectScreenRestoredAfterEnter(Call& call, const ScreenModel& before) {
  const size_t restored_from = call.Received().size();
  auto same_rows = [&] {
    const ScreenModel restored = CallerScreen(call.Received().substr(restored_from));
    for (int row = 1; row <= 22; ++row) {
      if (restored.RowText(row) != before.RowText(row)) return false;
    }
    return true;
  };
  call.Send("\r");
  if (call.WaitUntil(same_rows)) return;
  const ScreenModel restored = CallerScreen(call.Received().substr(restored_from));
  for (int row = 1; row <= 22; ++row) {
    EXPECT_EQ(restored.RowText(row), before.RowText(row)) << "row " << row;
  }
}

TEST(SysopKeys, ChangeWhatIsWrittenBack) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int extra_minutes;
    std::vector<std::pair<int, std::string>> changed_lines;
  } cases[] = {
      {"up twice", {kUp, kUp}, 10, {}},
      {"down", {kDown}, -5, {}},
      {"up and down", {kUp, kDown}, 0, {}},
      {"F3", {kF3}, 0, {{7, "Y"}}},
      {"F3 twice", {kF3, kF3}, 0, {}},
      {"F4", {kF4}, 0, {{8, "N"}}},
      {"F7", {kF7}, 0, {{9, "N"}}},
      {"left", {kLeft}, 0, {{15, "99"}}},
      {"right twice", {kRight, kRight}, 0, {{15, "102"}}},
      {"home", {kHome}, 0, {}},
  };
  for (const auto& c : cases) {
    PlayDir dir;
    SetUpNode(dir);
    Call call(dir, Fast());
    ASSERT_TRUE(call.EnterGame()) << "case " << c.name;
    ASSERT_TRUE(PressKeys(call, c.keys)) << "case " << c.name;
    const std::string minutes_shown = CallerScreen(call.Received()).RowText(21).substr(13, 3);
    call.Send("Q");
    ASSERT_TRUE(AnswerLeavingPauses(call)) << "case " << c.name;
    EXPECT_EQ(call.Wait(), 0) << "case " << c.name;
    const int most = call.FakeMinutesAtMost();
    const int minutes = 60 + c.extra_minutes;
    EXPECT_EQ(minutes_shown,
              ExpectedForElapsed(minutes_shown, most, [&](int e) { return " " + std::to_string(minutes - e); }))
        << "case " << c.name;
    const std::string back = dir.Read("DOOR.SYS");
    EXPECT_EQ(back, ExpectedForElapsed(back, most, [&](int e) { return DoorSysBack(c.changed_lines, minutes - e); }))
        << "case " << c.name;
  }
}

// F8 throws the caller out: the farewell, the drop file back, exit code 0.
TEST(SysopKeys, F8EndsTheCallWithTheFarewell) {
  PlayDir dir;
  SetUpNode(dir);
  Call call(dir, Fast());
  ASSERT_TRUE(call.EnterGame());
  call.Mark();
  call.SendConsole(kF8);
  EXPECT_TRUE(call.WaitFor("Thank you for using ")) << call.SinceMark();
  EXPECT_TRUE(call.WaitFor(" reloads."));
  EXPECT_EQ(call.Wait(), 0);
  const std::string back = dir.Read("DOOR.SYS");
  EXPECT_EQ(back, ExpectedForElapsed(back, call.FakeMinutesAtMost(), [&](int e) { return DoorSysBack({}, 60 - e); }));
}

// The caller is in the middle of typing a bet when the sysop breaks in.
void StartBet(Call& call) {
  call.Send("B");
  ASSERT_TRUE(call.WaitFor("Bet How Much? $(1 - 10000) "));
  call.Send("12");
  ASSERT_TRUE(
      call.WaitUntil([&] { return CallerScreen(call.Received()).RowText(21).find("10000) 12") != std::string::npos; }));
}

// After the break the bet goes on from what was typed: "5" makes it 125.
void FinishBet(Call& call) {
  call.Send("5\r");
  ASSERT_TRUE(call.WaitFor("How many rolls to match? (1-5) ")) << call.SinceMark();
  call.Send("1\r");
  ASSERT_TRUE(call.WaitFor(CommandPrompt()));
  EXPECT_EQ(CallerScreen(call.Received()).RowText(19).substr(67, 4), " 125");
}

// F10 opens a chat page on both screens; what either side types reaches
// the other; Escape at the console ends it, and after the pause the caller
// is back in the bet with what he had typed.
TEST(SysopChat, BothSidesTypeAndTheInterruptedInputGoesOn) {
  PlayDir dir;
  SetUpNode(dir);
  Call call(dir, Fast());
  ASSERT_TRUE(call.EnterGame());
  StartBet(call);
  const ScreenModel before = CallerScreen(call.Received());

  call.Mark();
  call.SendConsole(kF10);
  ASSERT_TRUE(call.WaitFor("Sysop CHAT active at 10:0")) << call.SinceMark();
  for (char ch : std::string("Hello caller")) call.SendConsole(std::string(1, ch));
  EXPECT_TRUE(call.WaitUntil([&] {
    return CallerScreen(call.Received()).RowText(3).find("Hello caller") != std::string::npos;
  })) << CallerScreen(call.Received()).RowText(3);
  // A caller's byte in the same pass as a console key is lost, so the
  // caller types once the sysop's line has ended.
  call.Mark();
  call.SendConsole("\r");
  ASSERT_TRUE(call.WaitFor("\r\n"));
  call.Send("Hi sysop\r");
  EXPECT_TRUE(call.WaitConsole("Hi sysop")) << "the caller's words on the sysop's screen";
  // Read off the sysop's terminal: the terminal library may break the text
  // with cursor moves when the status rows change between two keys.
  TerminalScreen console;
  console.Feed(call.ConsoleOutput());
  EXPECT_NE(console.RowText(3).find("Hello caller"), std::string::npos)
      << "the sysop's words on his own screen: " << console.RowText(3);
  EXPECT_TRUE(call.WaitUntil([&] {
    return CallerScreen(call.Received()).RowText(4).find("Hi sysop") != std::string::npos;
  })) << "the caller's words on his own screen";

  call.SendConsole("\x1b");
  ASSERT_TRUE(call.WaitFor("Sysop CHAT ended at 10:0")) << call.SinceMark();
  ASSERT_TRUE(call.WaitFor(") to Continue"));
  ExpectScreenRestoredAfterEnter(call, before);
  FinishBet(call);
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

// F5 runs the sysop's shell on the console, never on the caller's line; the
// caller is told, then welcomed back and shown the screen as it was, and the
// bet goes on.
TEST(SysopShell, RunsOnTheConsoleWhileTheCallerWaits) {
  PlayDir dir;
  SetUpNode(dir);
  CallOptions options = Fast();
  // The sysop's terminal as a login leaves it, so the shell reads lines;
  // the shell's prompt says when it is ready.
  options.console_settings = FreshTerminalSettings();
  options.env["PS1"] = "sysop-shell> ";
  Call call(dir, options);
  ASSERT_TRUE(call.EnterGame());
  StartBet(call);
  const ScreenModel before = CallerScreen(call.Received());

  call.Mark();
  call.SendConsole(kF5);
  ASSERT_TRUE(call.WaitFor("Sysop has exited to DOS ...")) << call.SinceMark();
  ASSERT_TRUE(call.WaitConsole("sysop-shell> "));
  call.SendConsole("echo shell-$((6*7))\r");
  EXPECT_TRUE(call.WaitConsole("shell-42")) << "the shell answers on the console";
  call.SendConsole("exit\r");
  ASSERT_TRUE(call.WaitFor("I'm back. Thanks for waiting!")) << call.SinceMark();
  ASSERT_TRUE(call.WaitFor(") to Continue"));
  EXPECT_EQ(call.Received().find("shell-42"), std::string::npos) << "nothing of the shell on the line";
  ExpectScreenRestoredAfterEnter(call, before);
  FinishBet(call);
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
}

}  // namespace
}  // namespace knbox::e2e
