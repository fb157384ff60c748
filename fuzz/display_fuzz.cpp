// Display with colour-code markup: the text and every option from the
// input, to a remote ANSI caller and the local screen.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 6) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);
  DisplayOptions options;
  options.blink = data[2] & 1;
  options.bell = data[2] & 2;
  options.new_line = data[2] & 4;
  options.centre = data[2] & 8;
  options.codes = !(data[2] & 16);
  options.text_case = (data[2] >> 5) % 3 - 1;
  options.row = data[3] % 30;
  options.column = data[4] % 90;
  fuzz::FuzzDoor f;
  f.door.caller.AnsiGraphics = (data[5] & 1) ? -1 : 0;
  f.door.caller.LocalMode = (data[5] & 2) ? 1 : 0;
  f.door.state.RawOutput = (data[5] & 4) ? 1 : 0;
  fuzz::Expected([&] {
    f.door.RunTrapped([&] {
      f.door.Display(text, data[0] % 40, data[1] % 20, options);
      f.door.NewLines(data[5] >> 4);
    });
  });
  return 0;
}
