// What the fuzz targets share: the fuzz root each runs in (fuzz_root.h),
// inputs cut into parts, a remote caller's door over the test fakes, and the
// endings a run may have. A run-time failure (the error trap's business) and
// the end of the program are expected; any other exception escaping a target
// is a fault, since the real program would abort on it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "fuzz/fuzz_root.h"
#include "game/game.h"
#include "services/failure.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_console.h"
#include "tests/fakes/fake_line.h"
#include "tests/support/door_fixture.h"

namespace knbox::fuzz {

// Parts of one input are separated by three unit-separator bytes.
constexpr std::string_view kPartMark = "\x1F\x1F\x1F";

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The input cut at each part mark, padded with empty parts up to count.
inline std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    size_t at = rest.find(kPartMark);
    if (at == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartMark.size());
  }
  parts.emplace_back(rest);
  parts.resize(count);
  return parts;
}

// Runs f; the error trap's failures and the end of the program are normal.
template <typename F>
void Expected(F&& f) {
  try {
    f();
  } catch (const RuntimeFailure&) {
  } catch (const ProgramEnd&) {
  }
}

// A remote ANSI caller on an open line. When the caller's bytes run out and
// the door waits, the carrier drops, so every run ends.
struct FuzzDoor {
  testing::FakeLine line;
  testing::FakeConsole console;
  testing::FakeClock clock;
  Door door{line, console, clock};

  FuzzDoor() {
    door.state.Title = kGameTitle;
    door.state.Version = kGameVersion;
    door.state.ShortName = kGameShortName;
    SetUpRemoteAnsiCaller(door, line);
    door.caller.BbsName = "Test BBS";
    // A type outside the write-back table: the end of a call writes nothing.
    door.caller.DropFileType = kUnusedDropFile;
    door.state.DoorStartMinute = 600;
    door.caller.LogonMinute = 600;
    clock.on_advance = [this](int64_t) {
      if (line.input.empty() && console.keys.empty()) line.DropCarrier();
    };
  }
};

}  // namespace knbox::fuzz
