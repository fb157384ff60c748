// KNBOX.BUL: a score entered into the list the input gives, and the list and
// both bulletins rewritten.
#include <cstring>
#include <memory>

#include "bulletin/top_ten.h"
#include "fuzz/fuzz_support.h"
#include "services/clock.h"

namespace {

// The list's first line names the bulletin the BBS shows, which a sysop may
// point anywhere; the fuzzer keeps it to a plain name in its own directory.
std::string KeepBulletinHere(std::string list) {
  const size_t end = list.find_first_of("\r\n\x1A");
  const std::string first = list.substr(0, end);
  if (first.find_first_of("/\\:") != std::string::npos || first.find("..") != std::string::npos) {
    list.replace(0, first.size(), "KNBOX.BLT");
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 4) return 0;
  std::vector<std::string> parts = fuzz::Parts(data + 4, size - 4, 2);
  fuzz::FreshWorkDir();
  fuzz::WriteFile("KNBOX.BUL", KeepBulletinHere(parts[0]));
  int32_t score = 0;
  std::memcpy(&score, data, sizeof score);
  ScoreContext context{ShownText(parts[1].empty() ? "JOHN DOE" : parts[1].substr(0, 40)),
                       "KNBOX",
                       "KNUCKLEBOX",
                       {2026, 12, 22, 10, 0, 0, 0}};
  static const std::unique_ptr<Clock> clock = MakeSystemClock();
  fuzz::Expected([&] { RecordScore(score, context, *clock); });
  return 0;
}
