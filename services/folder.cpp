/*
 * Path helpers, partly plain text work and partly questions to the file system.
 */
#include "services/folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace knbox {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderExists(const std::string& folder) {
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string RealFolder(const std::string& folder) {
  const std::unique_ptr<char, void (*)(void*)> real(realpath(folder.c_str(), nullptr), std::free);
  return real ? real.get() : "";
}

bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  // The slash check keeps "/srv/bbs2" out of "/srv/bbs"; folder must therefore come without a
  // trailing slash, the root excepted.
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace knbox
