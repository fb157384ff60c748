/*
 * Maps errno values to the door's error codes. Both functions share one switch; the one that knows
 * the path first singles out a missing folder, which errno alone cannot tell from a missing file.
 */
#include "services/failure.h"

#include <sys/stat.h>

#include <cerrno>

namespace knbox {
namespace {

bool FolderOfExists(const std::string& path) {
  size_t slash = path.rfind('/');
  // A bare name lies in the current directory, which is taken to exist.
  if (slash == std::string::npos) return true;
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int16_t ErrorCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
      return kPathFileAccessError;
    case ENAMETOOLONG:
      return kBadFileName;
    case ENOMEM:
      return kOutOfMemory;
    case EIO:
    default:
      return kDeviceIoError;
  }
}

int16_t ErrorCodeForPath(int err, const std::string& path) {
  // ENOENT for /a/b.txt gives 76 when /a is no folder, else 53.
  if (err == ENOENT && !FolderOfExists(path)) return kPathNotFound;
  return ErrorCodeFromErrno(err);
}

}  // namespace knbox
