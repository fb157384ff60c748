// `knbox --check` with the arguments the BBS passes: everything a call
// would use is read and tested without playing or writing a game file,
// and each finding is told on a line of its own with its grade and advice,
// then the verdict. Run from a shell, the report goes to standard output.
// Started by the BBS (as a door entry the sysop calls), it also asks the
// caller's terminal the ANSI probe, shows the report on the caller's
// screen until he presses a key, and adds it to the call log. The exit
// code is 0 without a problem, else 1.
#pragma once

#include <string>
#include <vector>

#include "door/command_options.h"
#include "door/play_files.h"

namespace knbox {

struct CheckRequest {
  CommandOptions options;
  std::string program;     // the name the door was started by
  std::string short_name;  // names the settings file and the call log
  std::vector<PlayFile> game_files;
  std::vector<std::string> screens;  // the screens the game shows
};

int RunCheck(const CheckRequest& request);

}  // namespace knbox
