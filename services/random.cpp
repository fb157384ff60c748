#include "services/random.h"

#include <bit>

namespace knbox {
namespace {

constexpr double kResolution = 16777216.0;  // 2^24

// splitmix64: a full-period generator whose output mixes every state bit.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

// All bits of the time count, fractions included, so seeds a hundredth of
// a second apart start different sequences.
void RandomGenerator::Seed(double seconds_of_day) { state_ = Mix(std::bit_cast<uint64_t>(seconds_of_day)); }

double RandomGenerator::Next() {
  state_ += 0x9e3779b97f4a7c15ULL;
  return static_cast<double>(Mix(state_) >> 40) / kResolution;
}

}  // namespace knbox
