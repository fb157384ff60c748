// HOF.CHK, HOF.DAT and USER.DAT: the monthly check on a day the input
// picks, then the hall of fame shown to the caller.
#include "fuzz/game_fuzz_support.h"
#include "game/fame_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 2) return 0;
  std::vector<std::string> parts = fuzz::Parts(data + 2, size - 2, 3);
  fuzz::EmptyFuzzRoot();
  fuzz::WriteFile(kFameCheckFile, parts[0]);
  fuzz::WriteFile(kFameFile, parts[1]);
  fuzz::WriteFile(kPlayerFile, parts[2]);
  fuzz::FuzzGame f(data[0], data[1]);
  // Enter at every pause of the hall of fame.
  f.line.Feed(std::string(8, '\r'));
  fuzz::Expected([&] {
    f.door.RunTrapped([&] {
      f.game.CheckFameMonth();
      f.game.ShowHallOfFame();
    });
  });
  return 0;
}
