// Folders of the file system: the folder a path names its file in,
// whether a folder is there, its real path and what lies within it. Error codes and DOS error numbers tell a
// missing file from a missing folder by these.
#pragma once

#include <string>

namespace knbox {

// The folder part of path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// True when folder names a directory (a link to one counts).
bool FolderExists(const std::string& folder);

// The folder's real path, its links and dots resolved; empty when it does
// not exist.
std::string RealFolder(const std::string& folder);

// True when path is folder or lies below it (both real paths).
bool IsWithin(const std::string& path, const std::string& folder);

}  // namespace knbox
