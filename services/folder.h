// Folders of the file system: the folder a path names its file in, and
// whether a folder is there. Error codes and DOS error numbers tell a
// missing file from a missing folder by these.
#pragma once

#include <string>

namespace knbox {

// The folder part of path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// True when folder names a directory (a link to one counts).
bool FolderExists(const std::string& folder);

}  // namespace knbox
