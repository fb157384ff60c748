// USER.DAT: the caller looked up (the name from the input), his record
// saved back with a win added as the game adds it, and the file read again.
#include "fuzz/game_fuzz_support.h"
#include "game/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 2) return 0;
  std::vector<std::string> parts = fuzz::Parts(data + 2, size - 2, 2);
  fuzz::EmptyFuzzRoot();
  fuzz::WriteFile(kPlayerFile, parts[0]);
  fuzz::FuzzGame f(data[0], data[1]);
  if (!parts[1].empty()) f.door.caller.FullName = parts[1].substr(0, 60);
  fuzz::Expected([&] {
    f.door.RunTrapped([&] {
      f.game.FindPlayer();
      f.game.state.Cash = AddMoney(f.game.state.Cash, 500);
      f.game.SavePlayer();
      f.game.FindPlayer();
    });
  });
  return 0;
}
