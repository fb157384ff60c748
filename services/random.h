// The random generator: reals in [0, 1) with 24-bit resolution, seeded from
// the time of day. The sequence itself belongs to no file format.
#pragma once

#include <cstdint>

namespace knbox {

class RandomGenerator {
 public:
  // Seeds from a time of day in seconds (fractions count).
  void Seed(double seconds_of_day);
  double Next();

 private:
  uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace knbox
