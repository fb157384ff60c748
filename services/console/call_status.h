// What the door tells its console about the call in progress, so that the
// sysop's `knbox --who` can be answered without disturbing the call.
#pragma once

#include <string>

namespace knbox {

struct CallStatus {
  int node = 0;
  std::string name;
  int minutes_left = 0;
};

}  // namespace knbox
