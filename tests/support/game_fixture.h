// A Game over a DoorFixture with a scripted caller: each answer is typed
// the next time the door waits for input with nothing left to read, and
// when the script runs out the caller hangs up, so every run ends. The dice
// come from a list the test gives.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/game.h"
#include "services/console/screen_model.h"
#include "services/files/record_file.h"
#include "services/number_text.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/door_fixture.h"

namespace knbox::testing {

struct GameFixture : DoorFixture {
  Game game{door, [this] { return NextDice(); }};
  std::deque<std::string> answers;
  std::deque<DicePair> dice;
  int64_t waits_seen = 0;
  // The caller's screen at every pause (a sleep after new output).
  std::vector<ScreenModel> at_pauses;

  GameFixture() {
    RemoteAnsiCaller();
    door.state.Title = kGameTitle;
    door.state.Version = kGameVersion;
    door.state.ShortName = kGameShortName;
    door.caller.BbsName = "Test BBS";
    door.shown = ShownCallerOf(door.caller);
    // The call started at the fake clock's 10:00, with an hour allowed.
    door.state.DoorStartMinute = 600;
    door.caller.LogonMinute = 600;
    // A drop-file type that writes nothing back, so any end of call ends cleanly.
    door.caller.DropFileType = kUnusedDropFile;
    clock.on_advance = [this](int64_t) { TypeWhenAsked(); };
  }

  void Type(std::vector<std::string> keys) { answers.insert(answers.end(), keys.begin(), keys.end()); }
  void Roll(std::vector<DicePair> pairs) { dice.insert(dice.end(), pairs.begin(), pairs.end()); }

  // The state a round is in once play has started, without the start-up;
  // the jackpot is the one in JACKPOT.DAT, where every change goes.
  void StartPlay(int16_t games, int32_t cash, int32_t jackpot = 1000) {
    std::string jackpot_file(4, '\0');
    PutInt32(jackpot_file, 0, jackpot);
    TempDir::Write(kJackpotFile, jackpot_file);
    game.state.GamesLeft = games;
    game.state.Cash = cash;
    game.state.Jackpot = jackpot;
    game.FindPlayer();
    game.state.GamesLeft = games;
    game.state.Cash = cash;
    game.state.GamesLeftText = NumberText(games);
    game.state.CashText = NumberText(cash);
    game.state.JackpotText = NumberText(jackpot);
  }

  // Runs f until the call ends; gives the exit code, or -1 when f returned.
  template <typename F>
  int Run(F&& f) {
    return ExitCodeOf(f);
  }

  // The caller's screen: every byte sent so far, interpreted.
  const ScreenModel& CallerScreen() {
    Sync();
    return live_;
  }

  // Whether text stood at row, column in attr at one of the pauses.
  bool ShownAtPause(const std::string& text, int row, int column, uint8_t attr) const {
    for (const ScreenModel& screen : at_pauses) {
      bool all = true;
      for (size_t i = 0; i < text.size() && all; ++i) {
        ScreenCell cell = screen.Cell(row, column + static_cast<int>(i));
        all = cell.ch == static_cast<uint8_t>(text[i]) && cell.attr == attr;
      }
      if (all) return true;
    }
    return false;
  }

 private:
  DicePair NextDice() {
    EXPECT_FALSE(dice.empty()) << "the game rolled more dice than the test gave";
    if (dice.empty()) return DicePair{1, 1};
    DicePair next = dice.front();
    dice.pop_front();
    return next;
  }

  void Sync() {
    live_.WriteDevice(std::string_view(line.sent).substr(fed_));
    fed_ = line.sent.size();
  }

  void TypeWhenAsked() {
    if (clock.waits == waits_seen) {
      if (line.sent.size() != fed_at_pause_) {
        fed_at_pause_ = line.sent.size();
        at_pauses.push_back(CallerScreen());
      }
      return;
    }
    waits_seen = clock.waits;
    if (!line.input.empty()) return;
    if (answers.empty()) {
      line.DropCarrier();
      return;
    }
    line.Feed(answers.front());
    answers.pop_front();
  }

  ScreenModel live_;
  size_t fed_ = 0;
  size_t fed_at_pause_ = 0;
};

// The characters of a row from column, count long.
inline std::string RowPart(const ScreenModel& screen, int row, int column, int count) {
  return screen.RowText(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(count));
}

// A stats field's text as an update writes it: the number text and blanks.
inline std::string Field(int64_t value, int blanks) {
  return NumberText(value) + std::string(static_cast<size_t>(blanks), ' ');
}

// The blanks of the first text written after message in what was sent:
// the run of spaces that follows the end of an escape sequence.
inline size_t BlanksWrittenAfter(const std::string& sent, const std::string& message) {
  size_t at = sent.find(message);
  if (at == std::string::npos) return 0;
  for (size_t i = at + message.size(); i < sent.size(); ++i) {
    if (sent[i] != ' ' || (sent[i - 1] != 'm' && sent[i - 1] != 'H' && sent[i - 1] != 'f')) continue;
    size_t end = sent.find_first_not_of(' ', i);
    return (end == std::string::npos ? sent.size() : end) - i;
  }
  return 0;
}

inline uint8_t AttrAt(const ScreenModel& screen, int row, int column) { return screen.Cell(row, column).attr; }

}  // namespace knbox::testing
