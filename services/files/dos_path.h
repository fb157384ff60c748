// DOS-style names on Linux: "\" separates folders, a drive prefix such as
// "C:" maps to the directory in DRIVE_C (or is dropped), and a name whose
// exact spelling does not exist is looked up folder by folder ignoring case.
// A new file keeps the name as given.
#pragma once

#include <string>

namespace knbox {

std::string ResolveDosPath(const std::string& dos_name);
// The resolved name as the sysop finds it: relative names are taken from
// the current directory.
std::string AbsoluteDosPath(const std::string& dos_name);

}  // namespace knbox
