// A drop-file host for the readers and writers without a door: a fixed
// clock and environment, the presence checks it was asked for, and the ends
// of the program thrown as the door's error trap and end of call throw them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dropfiles/drop_file_host.h"
#include "game/game.h"
#include "services/dos.h"
#include "services/failure.h"

namespace knbox::testing {

class FakeHost : public DropFileHost {
 public:
  // Monday 15 January 1996, 14:40:10.
  ClockReading now{1996, 1, 15, 14, 40, 10, 0};
  std::map<std::string, std::string> env;
  std::vector<std::pair<std::string, int>> checks;
  int16_t time_adjust = 0;
  bool refused_short = false;

  ClockReading Now() override { return now; }
  std::string Env(const char* name) override {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  void CheckDropFile(const std::string& path, int location) override {
    checks.emplace_back(path, location);
    if (!FileExists(path)) throw RuntimeFailure{kFileNotFound, static_cast<int16_t>(location)};
  }
  [[noreturn]] void RefuseShortPcboardSys() override {
    refused_short = true;
    throw ProgramEnd{0};
  }
  std::string Title() override { return kGameTitle; }
  int16_t TimeAdjust() override { return time_adjust; }
};

}  // namespace knbox::testing
