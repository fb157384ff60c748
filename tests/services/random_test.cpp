#include "services/random.h"

#include <cmath>
#include <set>

#include <gtest/gtest.h>

namespace knbox {
namespace {

constexpr double kResolution = 16777216.0;

TEST(RandomTest, ValuesAreWholeStepsOfTwoToTheMinus24InTheUnitInterval) {
  RandomGenerator generator;
  generator.Seed(43200.25);
  for (int i = 0; i < 10000; ++i) {
    double value = generator.Next();
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
    ASSERT_EQ(value * kResolution, std::floor(value * kResolution)) << "value " << value;
  }
}

// A die is Int(Next * 6) + 1: each face should turn up about a sixth of
// the time; the bounds are wide enough that a sound generator never misses.
TEST(RandomTest, DiceFacesAreEvenlySpread) {
  RandomGenerator generator;
  generator.Seed(3600.0);
  constexpr int kRolls = 60000;
  int faces[6] = {};
  for (int i = 0; i < kRolls; ++i) ++faces[static_cast<int>(generator.Next() * 6)];
  for (int face = 0; face < 6; ++face) {
    EXPECT_GT(faces[face], 9000) << "case face " << face + 1;
    EXPECT_LT(faces[face], 11000) << "case face " << face + 1;
  }
}

TEST(RandomTest, SeedsDecideTheSequence) {
  const double seeds[] = {0.0, 0.01, 1.0, 1.01, 86399.99};
  std::set<double> firsts;
  for (double seed : seeds) {
    RandomGenerator one;
    RandomGenerator two;
    one.Seed(seed);
    two.Seed(seed);
    double first = one.Next();
    EXPECT_EQ(first, two.Next()) << "case seed " << seed;
    EXPECT_EQ(one.Next(), two.Next()) << "case seed " << seed;
    firsts.insert(first);
  }
  EXPECT_EQ(firsts.size(), std::size(seeds));
}

}  // namespace
}  // namespace knbox
