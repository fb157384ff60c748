// KNBOX.BUL: a score entered into the list the input gives, and the list and
// both bulletins rewritten, wherever the list's first line puts them; with
// the boards on, the month's players (KNBOX.BRD) the input gives too, and
// the board bulletins and the web files written from them.
#include <cstring>
#include <filesystem>
#include <memory>

#include "bulletin/top_ten.h"
#include "fuzz/fuzz_support.h"
#include "game/game.h"
#include "services/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 4) return 0;
  std::vector<std::string> parts = fuzz::Parts(data + 4, size - 4, 3);
  fuzz::EmptyFuzzRoot();
  fuzz::WriteFile(TopTenFileName(kGameShortName), parts[0]);
  int32_t score = 0;
  std::memcpy(&score, data, sizeof score);
  ScoreContext context{ShownText(parts[1].empty() ? "JOHN DOE" : parts[1].substr(0, 40)),
                       kGameShortName,
                       kGameTitle,
                       {2026, 12, 22, 10, 0, 0, 0}};
  // The score's lowest bit turns the boards and the web files on.
  if (score & 1) {
    fuzz::WriteFile("KNBOX.BRD", parts[2]);
    std::filesystem::create_directory("web");
    context.boards = true;
    context.games = score >> 24;
    context.web = {"web", score, {{" 11/26", context.full_name.Text(), score}}};
  }
  static const std::unique_ptr<Clock> clock = MakeSystemClock();
  fuzz::Expected([&] { (void)RecordScore(score, context, *clock); });
  return 0;
}
