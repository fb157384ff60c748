// A game over the fuzz door, at a date the input chooses.
#pragma once

#include "fuzz/fuzz_support.h"
#include "game/game.h"

namespace knbox::fuzz {

struct FuzzGame : FuzzDoor {
  Game game{door};

  // Two bytes pick a day between 1990 and 2053.
  explicit FuzzGame(uint8_t a = 0, uint8_t b = 0) {
    clock.Set(1990 + (a & 63), 1 + b % 12, 1 + (b / 12) % 28, 10, 0, 0);
    game.RollDice = [] { return DicePair{3, 4}; };
  }
};

}  // namespace knbox::fuzz
