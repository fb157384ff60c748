// What the fault tests share: a play directory for a DOOR.SYS call with a
// known jackpot, the scripted caller's steps to each prompt, the files a
// carrier loss must leave, and the terminal settings the door must hand back.
#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "services/text_helpers.h"
#include "tests/e2e/call.h"
#include "tests/e2e/game_files.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e::fault {

constexpr const char* kFast = "@2026-12-22 10:00:00 x10";
constexpr const char* kToday = "12-22-2026";
constexpr int32_t kSeedJackpot = 5000;
// The configuration's games a day and starting cash.
constexpr int16_t kGamesPerDay = 10;
constexpr int32_t kStartingCash = 1000;

inline std::string Int32Bytes(int32_t v) {
  std::string b(4, '\0');
  std::memcpy(b.data(), &v, 4);  // little-endian host
  return b;
}

inline int32_t Int32At(const std::string& bytes, size_t at) {
  int32_t v = 0;
  if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// Puts a file's time stamp a year back, so that a write-back shows.
inline void Age(const PlayDir& dir, const std::string& name) {
  std::filesystem::last_write_time(dir.File(name),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365));
}

// A DOOR.SYS call on COM2 with the bundled screens and a jackpot of 5000.
inline void PrepareCall(const PlayDir& dir, const std::vector<std::string>& door_sys = DoorSysLines()) {
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(door_sys));
  dir.Write("JACKPOT.DAT", Int32Bytes(kSeedJackpot));
  dir.WriteConfig("door.cfg", "DOOR.SYS", {"0", "N", "10", "1000", "N", "NONE"});
  Age(dir, "DOOR.SYS");
}

// The call PrepareCall set up, started as a BBS starts it, time sped up.
inline CallOptions FaultCall() {
  CallOptions options;
  options.args = {"door.cfg"};
  options.faketime = kFast;
  return options;
}

inline bool WrittenBack(const PlayDir& dir, const std::string& name = "DOOR.SYS") {
  auto age = std::filesystem::file_time_type::clock::now() - std::filesystem::last_write_time(dir.File(name));
  return age < std::chrono::hours(24);
}

// USER.DAT's record of one player: 30 name bytes, 10 date bytes, games
// (16-bit), cash and best cash (32-bit), little-endian.
struct StoredPlayer {
  std::string name, date;
  int16_t games = 0;
  int32_t cash = 0, best = 0;
};

inline std::vector<StoredPlayer> Players(const PlayDir& dir) {
  std::vector<StoredPlayer> players;
  const std::string bytes = dir.Read("USER.DAT");
  for (size_t at = 0; at + 50 <= bytes.size(); at += 50) {
    StoredPlayer p;
    p.name = bytes.substr(at, 30);
    p.name.erase(p.name.find_last_not_of(' ') + 1);
    p.date = bytes.substr(at + 30, 10);
    std::memcpy(&p.games, bytes.data() + at + 40, 2);
    p.cash = Int32At(bytes, at + 42);
    p.best = Int32At(bytes, at + 46);
    players.push_back(p);
  }
  return players;
}

// The ten places of KNBOX.BUL as read back: score and name.
inline std::vector<Score> ListedPlaces(const PlayDir& dir) {
  std::vector<Score> places;
  const std::vector<std::string> lines = LinesOfFile(dir.Read("KNBOX.BUL"));
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t comma = lines[i].find(',');
    places.push_back({std::stoi(lines[i].substr(0, comma)), lines[i].substr(comma + 1)});
  }
  return places;
}

inline int32_t StoredJackpot(const PlayDir& dir) { return Int32At(dir.Read("JACKPOT.DAT"), 0); }

// A stats field as shown: from its column to the panel's right frame.
inline std::string Field(const ScreenModel& screen, int row, int column) {
  return Trim(screen.RowText(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(75 - column)));
}

// The games and cash the caller's stats panel shows.
struct ShownPlay {
  std::string games, cash;
};
inline ShownPlay PlayShown(const Call& call) {
  const ScreenModel screen = CallerScreen(call.Received());
  return {Field(screen, 15, 68), Field(screen, 17, 63)};
}

// One round at the command prompt: the bet with the rolls chosen, then R
// until the round is won or lost; false when a prompt never came. lost
// tells which way it went.
inline bool PlayRound(Call& call, int bet, int rolls, bool& lost) {
  call.Send("B");
  if (!call.WaitFor("Bet How Much? $(1 - 10000) ")) return false;
  call.Send(std::to_string(bet) + "\r");
  if (!call.WaitFor("How many rolls to match? (1-5) ")) return false;
  call.Send(std::to_string(rolls) + "\r");
  if (!call.WaitFor(CommandPrompt())) return false;
  for (int roll = 0; roll < rolls; ++roll) {
    const size_t from = call.Received().size();
    call.Send("R");
    if (!call.WaitFor(CommandPrompt())) return false;
    lost = call.Received().find("GAME OVER...", from) != std::string::npos;
    if (lost || call.Received().find("YOU WIN !!", from) != std::string::npos) return true;
  }
  return false;
}

// The settings a pseudo-terminal has after the harness made it raw.
inline termios RawPtySettings() {
  int master = -1, slave = -1;
  termios t{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    tcgetattr(slave, &t);
    close(slave);
    close(master);
  }
  return t;
}

inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// The steps of a scripted call, each ending at a prompt the caller may hang
// up at. Each step sends the caller's keys, then waits for its text on the
// caller's line.
struct Step {
  const char* prompt;  // where the call stands after this step
  std::string keys;
  std::string wait_for;
};

inline const std::vector<Step>& ScriptedCall() {
  static const std::vector<Step> steps = {
      {"intro", "", "Press "},
      {"command", "\r", "Enter Command "},
      {"bet", "B", "Bet How Much?"},
      {"rolls", "500\r", "How many rolls to match?"},
      {"roll", "1\r", "Enter Command "},
      {"rolled", "R", "Enter Command "},
      {"scores saved", "Q", "ENTER"},
      {"bulletin", "\r", "Top Ten Scores"},
      {"hall of fame", "\r", "HALL OF FAME"},
  };
  return steps;
}

// Answers the probe, then plays the steps up to and including the named
// prompt; false (with the step's name in why) when one never came.
inline bool PlayTo(Call& call, const std::string& prompt, std::string& why) {
  if (!call.AnswerProbe()) {
    why = "no probe";
    return false;
  }
  for (const Step& step : ScriptedCall()) {
    call.Send(step.keys);
    if (!call.WaitFor(step.wait_for)) {
      why = std::string("no ") + step.prompt + " prompt";
      return false;
    }
    if (prompt == step.prompt) return true;
  }
  why = "no step " + prompt;
  return false;
}

// The score KNBOX.BUL lists for John Doe, -1 when he is not listed.
inline int32_t ListedScore(const PlayDir& dir) {
  const std::string list = dir.Read("KNBOX.BUL");
  const size_t at = list.find(",John Doe\r\n");
  if (at == std::string::npos) return -1;
  const size_t start = list.rfind('\n', at) + 1;
  return std::stoi(list.substr(start, at - start));
}

// True when the game's files hold what a call that stopped at this prompt
// leaves: before the ledger nothing; until the round was played, the
// start-up record and the jackpot untouched; from then on the round's
// result. However the call ended, the caller's score is listed once the
// ledger has him.
inline bool GameFilesAfter(const PlayDir& dir, const std::string& prompt, std::string& why) {
  const std::vector<StoredPlayer> players = Players(dir);
  const int32_t jackpot = StoredJackpot(dir);
  why = "players " + std::to_string(players.size()) + ", jackpot " + std::to_string(jackpot);
  if (prompt == "intro") return players.empty() && jackpot == kSeedJackpot;
  if (players.size() != 1 || players[0].name != "JOHN DOE" || players[0].date != kToday) return false;
  const StoredPlayer& p = players[0];
  why += ", games " + std::to_string(p.games) + ", cash " + std::to_string(p.cash);
  why += ", listed " + std::to_string(ListedScore(dir));
  if (ListedScore(dir) != p.cash) return false;
  const bool played =
      prompt == "rolled" || prompt == "scores saved" || prompt == "bulletin" || prompt == "hall of fame";
  if (!played) return p.games == kGamesPerDay && p.cash == kStartingCash && jackpot == kSeedJackpot;
  // A win may add bonus games.
  if (p.games < kGamesPerDay - 2 || p.games > kGamesPerDay + 5) return false;
  const bool lost = p.cash == kStartingCash - 500 && jackpot == kSeedJackpot + 500;
  const bool won = p.cash > kStartingCash && (jackpot == kSeedJackpot || jackpot == 100);
  return lost || won;
}

}  // namespace knbox::e2e::fault
