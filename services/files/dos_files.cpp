#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "services/dos.h"
#include "services/failure.h"
#include "services/file_descriptor.h"
#include "services/files/dos_path.h"
#include "services/folder.h"

namespace knbox {
namespace {

// DOS error codes that DeleteFile gives back.
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosAccessDenied = 5;
// Device faults: DOS's extended codes for critical errors start at 19.
constexpr int kDosWriteProtected = 19;
constexpr int kDosGeneralFailure = 31;

// What DOS's name buffer would hold: the name up to a NUL byte.
std::string NameOf(const std::string& name) { return name.substr(0, name.find('\0')); }

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

int DosErrorOf(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return FolderExists(FolderOf(path)) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return kDosAccessDenied;
    case EROFS:
      return kDosWriteProtected;
    default:
      return kDosGeneralFailure;
  }
}

}  // namespace

int FileExists(const std::string& name) { return WhyNotReadable(name) == 0 ? -1 : 0; }

// Only regular files count, and the type is looked at before the open so
// that naming a device or a pipe has no effect on it.
int16_t WhyNotReadable(const std::string& name) {
  std::string dos_name = NameOf(name);
  if (dos_name.empty() || HasWildcards(dos_name)) return kFileNotFound;
  std::string path = ResolveDosPath(dos_name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return ErrorCodeForPath(errno, path);
  if (!S_ISREG(info.st_mode)) return kPathFileAccessError;
  const FileDescriptor opened(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return opened.Get() < 0 ? ErrorCodeForPath(errno, path) : 0;
}

int64_t FileSize(const std::string& name) {
  struct stat info {};
  if (stat(ResolveDosPath(NameOf(name)).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

// DOS deletes no file by a wildcard name: it is one that does not exist.
int DeleteFile(const std::string& name) {
  std::string dos_name = NameOf(name);
  if (dos_name.empty() || HasWildcards(dos_name)) return kDosFileNotFound;
  std::string path = ResolveDosPath(dos_name);
  if (unlink(path.c_str()) == 0) return 0;
  return DosErrorOf(errno, path);
}

int RenameFile(const std::string& from, const std::string& to) {
  std::string old_name = NameOf(from), new_name = NameOf(to);
  if (old_name.empty() || new_name.empty() || HasWildcards(old_name) || HasWildcards(new_name)) {
    return kDosFileNotFound;
  }
  std::string path = ResolveDosPath(old_name);
  if (rename(path.c_str(), ResolveDosPath(new_name).c_str()) == 0) return 0;
  return DosErrorOf(errno, path);
}

}  // namespace knbox
