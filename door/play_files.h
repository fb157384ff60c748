// The files a call keeps in the play directory, and who besides the
// door's own user may write them. The game names its files and what a
// sane one looks like (a whole number of records, at least so long); the
// framework adds its own logs. A play directory or a file in it that other
// users may write is told to the sysop with the fix, and nothing is
// refused for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace knbox {

struct PlayFile {
  std::string name;
  int record_length = 0;  // its size is a whole number of these (0: any)
  int least_size = 0;     // an existing file holds at least this much
};

// The play directory, as an absolute path: where PORTICO.ERR is kept.
std::string PlayDirectory();

// The game's files, then the framework's own: PORTICO.ERR and the call log.
std::vector<PlayFile> AllPlayFiles(std::vector<PlayFile> game_files, std::string_view short_name);

// One line for the folder and for each file of files in it that another
// user may write, with the fix: "play directory /srv/knbox is writable by
// every user: chmod o-w /srv/knbox".
std::vector<std::string> OpenToOtherUsers(const std::string& folder, const std::vector<PlayFile>& files);

}  // namespace knbox
