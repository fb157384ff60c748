// The local screen's ANSI interpreter, fed in pieces the input chooses (a
// sequence may be split anywhere), and the same bytes shown as a screen
// file to a remote caller.
#include "fuzz/fuzz_support.h"
#include "services/console/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ScreenModel screen;
  const size_t piece = 1 + data[0] % 64;
  for (size_t at = 0; at < bytes.size(); at += piece) screen.WriteDevice(bytes.substr(at, piece));
  if (screen.CursorRow() < 1 || screen.CursorRow() > kScreenRows || screen.CursorColumn() < 1 ||
      screen.CursorColumn() > kScreenColumns) {
    __builtin_trap();
  }

  fuzz::EmptyFuzzRoot();
  fuzz::WriteFile("FUZZ.SCR", bytes);
  fuzz::FuzzDoor f;
  fuzz::Expected([&] { f.door.RunTrapped([&] { f.door.ShowScreenFile("FUZZ.SCR", 0, data[0] & 1); }); });
  return 0;
}
