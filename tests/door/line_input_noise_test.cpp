// A caller's line noise (NUL bytes, bytes above 127) at a prompt: ignored,
// and read at once, so a burst of it never stalls the door behind its own
// waits before the caller's real keys.
#include <gtest/gtest.h>

#include <string>

#include "tests/fakes/door_fixture.h"

namespace knbox {
namespace {

struct NoiseCase {
  const char* name;
  std::string noise;
};

TEST(LineInputNoise, IsSkippedWithoutWaitingAndTheKeysAfterItCount) {
  const NoiseCase cases[] = {
      {"NUL bytes", std::string(2000, '\0')},
      {"bytes above 127", std::string(2000, '\xE9')},
      {"NUL after each high byte", [] {
         std::string s;
         for (int i = 0; i < 1000; ++i) s += std::string("\xFF\0", 2);
         return s;
       }()},
  };
  for (const NoiseCase& c : cases) {
    testing::DoorFixture f;
    f.RemoteAnsiCaller();
    f.door.state.DoorStartMinute = 600;
    f.door.caller.LogonMinute = 600;
    f.line.Feed(c.noise + "500\r");
    f.door.LineInput({.max_length = 0, .timeout = 300, .prompt = "Bet? "});
    EXPECT_EQ(f.door.state.InputResult, "500") << c.name;
    // At most the waits of the time checks, never one per byte of noise.
    EXPECT_LT(f.clock.waits, 5) << c.name;
  }
}

}  // namespace
}  // namespace knbox
