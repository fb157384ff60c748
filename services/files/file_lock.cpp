#include "services/files/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "services/failure.h"

namespace knbox {
namespace {

// Pauses between looks at a busy lock: short at first, since most locks
// are held for a few microseconds, then longer.
constexpr int64_t kFirstRetryMs = 1;
constexpr int64_t kLongestRetryMs = 16;

flock Request(short type, ByteRange range) {
  flock request{};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = range.start;
  request.l_len = range.length;
  // Open-file-description locks want l_pid 0.
  request.l_pid = 0;
  return request;
}

enum class Outcome { kGranted, kBusy };

Outcome TryOnce(int fd, const std::string& name, ByteRange range) {
  flock request = Request(F_WRLCK, range);
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &request) == 0) return Outcome::kGranted;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return Outcome::kBusy;
    Fail(ErrorCodeForPath(errno, name), 0, name);
  }
}

FileDescriptor Duplicate(int fd, const std::string& name) {
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) Fail(ErrorCodeFromErrno(errno), 0, name);
  return FileDescriptor(copy);
}

}  // namespace

std::string LockNotGranted() {
  return "locked by another node for more than " + std::to_string(kLockWaitMs / 1000) + " seconds";
}

FileLock::~FileLock() { Release(); }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::move(other.fd_);
    range_ = other.range_;
  }
  return *this;
}

void FileLock::Release() {
  if (!Held()) return;
  flock request = Request(F_UNLCK, range_);
  fcntl(fd_.Get(), F_OFD_SETLK, &request);
  fd_ = FileDescriptor();
}

// The duplicate is made first, so a failure to make it leaves no lock behind.
std::optional<FileLock> FileLock::Try(int fd, const std::string& name, ByteRange range) {
  FileDescriptor copy = Duplicate(fd, name);
  if (TryOnce(copy.Get(), name, range) == Outcome::kBusy) return std::nullopt;
  return FileLock(std::move(copy), range);
}

FileLock FileLock::Wait(int fd, const std::string& name, ByteRange range, Clock& clock) {
  FileDescriptor copy = Duplicate(fd, name);
  const int64_t until = clock.MonotonicMs() + kLockWaitMs;
  int64_t pause = kFirstRetryMs;
  while (TryOnce(copy.Get(), name, range) == Outcome::kBusy) {
    if (clock.MonotonicMs() >= until) Fail(kPermissionDenied, 0, name, LockNotGranted());
    // A plain wait with nothing to watch: unlike a sleep, it is not cut
    // short for good by a hang-up, and the hung-up call still saves.
    clock.WaitReadable(std::array<int, 0>{}, pause);
    pause = std::min(pause * 2, kLongestRetryMs);
  }
  return FileLock(std::move(copy), range);
}

bool StillNamed(int fd, const std::string& path) {
  struct stat open_file {
  }, named{};
  if (fstat(fd, &open_file) != 0 || stat(path.c_str(), &named) != 0) return false;
  return open_file.st_nlink > 0 && open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace knbox
