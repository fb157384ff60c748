// The dice: every pair reseeds the generator from the time of day.
#include "game/game.h"

namespace knbox {

DicePair Game::RollPair() {
  const ClockReading now = door.Now();
  const double seconds_of_day = (now.hour * 60 + now.minute) * 60 + now.second + now.hundredths / 100.0;
  // Two pairs asked for within one hundredth of a second must still differ,
  // so the monotonic milliseconds and a count of pairs go into the fraction.
  const int64_t mix = (door.GetClock().MonotonicMs() % 1000) * 1000 + pairs_rolled_++ % 1000;
  random_.Seed(seconds_of_day + static_cast<double>(mix) * 1e-9);
  DicePair pair;
  pair.first = DieFromRandom(random_.Next());
  pair.second = DieFromRandom(random_.Next());
  return pair;
}

}  // namespace knbox
