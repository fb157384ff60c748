// JACKPOT.DAT loaded (with the monthly reset on or off), a lost bet added
// and the jackpot taken.
#include "fuzz/game_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 1) return 0;
  fuzz::EmptyFuzzRoot();
  fuzz::WriteFile(kJackpotFile, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  fuzz::FuzzGame f;
  f.game.state.MonthlyJackpotReset = (data[0] & 1) ? "Y" : "N";
  f.game.state.NewMonth = (data[0] & 2) ? 1 : 0;
  fuzz::Expected([&] {
    f.door.RunTrapped([&] {
      f.game.LoadJackpot();
      f.game.AddToJackpot(data[0]);
      f.game.ShowJackpot();
      f.game.TakeJackpot();
    });
  });
  return 0;
}
