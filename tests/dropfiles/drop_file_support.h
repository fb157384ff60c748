// What the drop-file tests share: a host with a fixed clock, drop files
// built from lists of lines, and a look at a written file's lines.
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

// The text of a file of these lines, each ended by line_end.
inline std::string FileOfLines(const std::vector<std::string>& lines,
                               const std::string& line_end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

// The lines of a CR LF file (a last line without its end counts too).
inline std::vector<std::string> LinesOfFile(const std::string& text,
                                            const std::string& line_end = "\r\n") {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(line_end, start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return lines;
}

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
