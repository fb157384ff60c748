// A game over the fuzz door, at a date the input chooses.
#pragma once

#include <utility>

#include "fuzz/fuzz_support.h"
#include "game/game.h"

namespace knbox::fuzz {

struct FuzzGame : FuzzDoor {
  Game game;

  // Two bytes pick a day between 1990 and 2053; every pair of dice is 3 and
  // 4 unless the target brings its own.
  explicit FuzzGame(
      uint8_t a = 0, uint8_t b = 0,
      DiceSource dice =
          [] {
            return DicePair{3, 4};
          })
      : game(door, std::move(dice)) {
    clock.Set(1990 + (a & 63), 1 + b % 12, 1 + (b / 12) % 28, 10, 0, 0);
  }
};

}  // namespace knbox::fuzz
