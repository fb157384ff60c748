// DOS-style names on Linux: "\" separates folders, a drive prefix such as
// "C:" maps to the directory in DRIVE_C (or is dropped), and a name whose
// exact spelling does not exist is looked up folder by folder ignoring case.
// A new file keeps the name as given.
#pragma once

#include <string>
#include <vector>

namespace knbox {

std::string ResolveDosPath(const std::string& dos_name);
// The resolved name as the sysop finds it: relative names are taken from
// the current directory.
std::string AbsoluteDosPath(const std::string& dos_name);
// True when the folder that dos_name's file is in, its links and ".."
// resolved, is one of folders (resolved likewise) or lies inside one. A
// folder that does not exist lies nowhere.
bool LiesInside(const std::string& dos_name, const std::vector<std::string>& folders);

}  // namespace knbox
