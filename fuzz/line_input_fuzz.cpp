// LineInput fed a caller's stream of bytes (and, in a second part, the
// sysop's keys), prompt after prompt until the caller's bytes run out and
// the carrier drops. The first bytes choose the prompt's settings and
// whether the ANSI probe runs first.
#include "fuzz/fuzz_support.h"

namespace {

constexpr int kMostPrompts = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 3) return 0;
  std::vector<std::string> parts = fuzz::Parts(data + 3, size - 3, 2);
  fuzz::EmptyFuzzRoot();
  fuzz::FuzzDoor f;
  f.line.Feed(parts[0]);
  for (size_t i = 0; i < parts[1].size(); ++i) {
    if (parts[1][i] == '\0' && i + 1 < parts[1].size()) {
      f.console.PressScan(static_cast<uint8_t>(parts[1][++i]));
    } else {
      f.console.Press(std::string(1, parts[1][i]));
    }
  }
  InputRequest request;
  request.max_length = data[0] % 90;
  request.timeout = (data[1] & 1) ? 30 : 0;
  request.auto_return = data[1] & 2;
  request.echo = !(data[1] & 4);
  request.row = (data[1] & 8) ? data[2] % 26 : 0;
  request.column = (data[1] & 8) ? data[2] % 82 : 0;
  request.prompt = (data[1] & 16) ? "`11`Your bet? " : "";
  fuzz::Expected([&] {
    f.door.RunTrapped([&] {
      if (data[1] & 32) f.door.DetectTerminal();
      // Prompts while bytes are left, then one more that meets the dropped carrier.
      for (int prompts = 0; prompts < kMostPrompts && !(f.line.input.empty() && f.console.keys.empty()); ++prompts) {
        f.door.LineInput(request);
      }
      f.door.LineInput(request);
    });
  });
  return 0;
}
