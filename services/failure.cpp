#include "services/failure.h"

#include <cerrno>

#include "services/files/folder.h"

namespace knbox {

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
  if (err == ENOENT && !FolderExists(FolderOf(path))) return kPathNotFound;
  return ErrorCodeFromErrno(err);
}

}  // namespace knbox
