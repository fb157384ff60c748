// What the drop-file tests share besides the drop files themselves: a host
// with a fixed clock, a record for a path, and the code a failing read throws.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"
#include "services/dos.h"
#include "services/failure.h"
#include "tests/support/drop_file_fixtures.h"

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
  std::string Title() override { return "KNUCKLEBOX"; }
  int16_t TimeAdjust() override { return time_adjust; }
};

// A record whose drop file is path, as the start-up leaves it.
inline CallerRecord RecordFor(const std::string& path) {
  CallerRecord rec;
  rec.DropFilePath = path;
  return rec;
}

// The error code a failing call throws, or 0.
template <typename F>
int16_t FailureOf(F&& call) {
  try {
    call();
  } catch (const RuntimeFailure& failure) {
    return failure.code;
  }
  return 0;
}

}  // namespace knbox::testing
