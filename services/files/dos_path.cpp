/*
 * Turns a DOS-style name into a Linux path: backslashes become slashes, the drive is mapped, and
 * only when the result does not exist as spelled are the folders searched ignoring case. The other
 * two public functions start from that result: one puts the current directory in front of a
 * relative path, the other compares real folders. No resolved name is kept, so a later call may
 * give another answer once files have come or gone.
 */
#include "services/files/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <vector>

#include "services/environment.h"
#include "services/folder.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// Looks at the entry itself, not at what it points to, so a link whose target is missing still
// counts as there.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool SameIgnoringCase(const std::string& a, const char* b) { return UpperCase(a) == UpperCase(b); }

// "C:" becomes the directory in DRIVE_C when that is set; otherwise the
// drive is dropped and the rest of the name used as it stands.
std::string MapDrive(const std::string& name) {
  std::string letter = UpperCase(name.substr(0, 1));
  // The size test comes first, so letter[0] is read only when the name has a first character.
  bool has_drive = name.size() >= 2 && name[1] == ':' && letter[0] >= 'A' && letter[0] <= 'Z';
  if (!has_drive) return name;
  std::string rest = name.substr(2);
  std::string variable = "DRIVE_" + letter;
  std::string folder = GetEnv(variable.c_str());
  if (folder.empty()) return rest;
  bool rest_has_slash = !rest.empty() && rest.front() == '/';
  // Exactly one slash ends up between the two: DRIVE_C=/bbs/ with C:/x and DRIVE_C=/bbs with C:x
  // both give /bbs/x.
  if (folder.back() == '/' && rest_has_slash) rest.erase(0, 1);
  if (folder.back() != '/' && !rest_has_slash && !rest.empty()) folder += '/';
  return folder + rest;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Empty parts are dropped, so "a//b/" gives just "a" and "b".
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The entry of folder whose name matches part ignoring case, or "".
std::string FindEntry(const std::string& folder, const std::string& part) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return "";
  while (dirent* entry = readdir(dir.get())) {
    // When several entries differ only in case, the first one the directory lists is taken.
    if (SameIgnoringCase(part, entry->d_name)) return entry->d_name;
  }
  return "";
}

std::string Join(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  if (folder.back() == '/') return folder + part;
  return folder + "/" + part;
}

// Walks the path one component at a time; from the first component that no
// entry matches, the rest is kept as given.
std::string ResolveByCase(const std::string& path) {
  std::string resolved = path.front() == '/' ? "/" : "";
  std::vector<std::string> parts = Components(path);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string exact = Join(resolved, parts[i]);
    // The exact spelling wins at each level, and the directory is listed only when that spelling
    // is missing.
    std::string found = Exists(exact) ? parts[i] : FindEntry(resolved, parts[i]);
    if (found.empty()) {
      // With a folder "data" that has no such file, "DATA/New.txt" becomes "data/New.txt": the
      // matched folder takes its real case, the new name its given one.
      for (size_t j = i; j < parts.size(); ++j) resolved = Join(resolved, parts[j]);
      return resolved;
    }
    resolved = Join(resolved, found);
  }
  return resolved;
}

}  // namespace

std::string ResolveDosPath(const std::string& dos_name) {
  std::string path = dos_name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  path = MapDrive(path);
  if (path.empty() || Exists(path)) return path;
  return ResolveByCase(path);
}

std::string AbsoluteDosPath(const std::string& dos_name) {
  const std::string path = ResolveDosPath(dos_name);
  if (path.empty() || path[0] == '/') return path;
  std::string here(PATH_MAX, '\0');
  if (getcwd(here.data(), here.size()) == nullptr) return path;
  here.resize(here.find('\0'));
  // In the root folder the prefix is empty, so the result starts with one slash rather than two; a
  // leading "./" is cut off.
  return (here == "/" ? "" : here) + "/" + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

bool LiesInside(const std::string& dos_name, const std::vector<std::string>& folders) {
  // Only the folder has to exist, so a file about to be created can be tested too.
  const std::string folder = RealFolder(FolderOf(ResolveDosPath(dos_name)));
  if (folder.empty()) return false;
  for (const std::string& home : folders) {
    const std::string real_home = RealFolder(ResolveDosPath(home));
    if (real_home.empty()) continue;
    if (IsWithin(folder, real_home)) return true;
  }
  return false;
}

}  // namespace knbox
