// A whole game for one caller over fakes: his keystrokes from the input,
// with USER.DAT and JACKPOT.DAT from it too, until his bytes run out and the
// carrier drops.
#include "fuzz/game_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 2) return 0;
  std::vector<std::string> parts = fuzz::Parts(data + 2, size - 2, 3);
  fuzz::EmptyFuzzRoot();
  if (!parts[1].empty()) fuzz::WriteFile(kPlayerFile, parts[1]);
  if (!parts[2].empty()) fuzz::WriteFile(kJackpotFile, parts[2]);
  fuzz::FuzzGame f(data[0], data[1], [dice = data[0] * 131u + data[1]]() mutable {
    dice = dice * 1103515245u + 12345u;
    return DicePair{static_cast<int16_t>(1 + (dice >> 16) % 6), static_cast<int16_t>(1 + (dice >> 24) % 6)};
  });
  f.line.Feed(parts[0]);
  fuzz::Expected([&] { f.door.RunTrapped([&] { f.game.Play(); }); });
  return 0;
}
