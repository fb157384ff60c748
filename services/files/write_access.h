// Who besides the door's own user may write a file or a folder: every
// user (the write bit of others), or the members of a group the door's
// user is not in. Another local user who may write the play directory or
// a game file in it can change what every caller plays.
#pragma once

#include <optional>
#include <string>

namespace knbox {

struct WriteAccess {
  bool others = false;         // anyone may write
  bool foreign_group = false;  // a group the door's user is not in may write
  std::string group;           // that group's name (or number)
};

// Nothing when path cannot be looked at; a symbolic link is looked through.
std::optional<WriteAccess> WriteAccessOf(const std::string& path);

}  // namespace knbox
