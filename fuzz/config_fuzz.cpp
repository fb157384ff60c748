// The configuration file and the command tail: the door's start-up over
// fakes, then the game's own items of the same file.
#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "tests/support/drop_file_fixtures.h"

namespace {

std::string DoorSys() {
  std::string text;
  for (const std::string& line : knbox::testing::DoorSysLines("COM2:")) text += line + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  static const std::string door_sys = DoorSys();
  fuzz::EmptyFuzzRoot();
  std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  fuzz::WriteFile("door.cfg", parts[0]);
  fuzz::WriteFile("DOOR.SYS", door_sys);
  fuzz::FuzzDoor f;
  Game game(f.door, ClockDice(f.clock));
  fuzz::Expected([&] {
    f.door.RunTrapped([&] {
      f.door.DoorStartup("door.cfg " + parts[1]);
      game.ReadConfigStart(f.door.ConfigStream());
      game.ReadConfigRest(f.door.ConfigStream());
    });
  });
  return 0;
}
