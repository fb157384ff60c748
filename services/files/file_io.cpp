/*
 * Wraps the system calls on files so that callers see either a complete result or a thrown
 * failure. The read and write loops go on after a signal or a partial transfer, keeping count of
 * what is done. ReadAt and WriteAt work at a given offset and leave the descriptor's own position
 * alone, while ReadAll and WriteAll start from that position and move it.
 */
#include "services/files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/failure.h"
#include "services/user_name.h"

namespace knbox {
namespace {

[[noreturn]] void FailWithErrno() { Fail(ErrorCodeFromErrno(errno)); }

}  // namespace

FileDescriptor OpenFile(const std::string& path, int flags, Links links) {
  const int no_follow = links == Links::kRefused ? O_NOFOLLOW : 0;
  int fd = open(path.c_str(), flags | no_follow | O_CLOEXEC, 0666);
  // ELOOP can also come from a loop of links among the folders, so the last part is looked at
  // before the failure is blamed on it.
  if (fd < 0 && errno == ELOOP && no_follow != 0 && IsSymbolicLink(path)) FailAsLink(path);
  if (fd < 0) Fail(ErrorCodeForPath(errno, path), 0, path);
  return FileDescriptor(fd);
}

void FailAsLink(const std::string& path) { Fail(kPathFileAccessError, 0, path, kIsSymbolicLink); }

std::string ForeignOwner(const std::string& path) {
  struct stat info {};
  // For a link this is the owner of the link itself, not of its target. A path that cannot be
  // looked at gives the same empty answer as one of our own.
  if (lstat(path.c_str(), &info) != 0 || info.st_uid == geteuid()) return "";
  return UserName(info.st_uid);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

int64_t SizeOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) FailWithErrno();
  return info.st_size;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWithErrno();
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

size_t ReadAt(int fd, int64_t offset, char* into, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = pread(fd, into + done, size - done, offset + static_cast<int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWithErrno();
    // The end of the file is no failure here: the caller learns of it from a count below size.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void WriteAt(int fd, int64_t offset, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<int64_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) FailWithErrno();
    // A write may take only part of the bytes; the next round goes on from the first one not yet
    // stored.
    done += static_cast<size_t>(put);
  }
}

void WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) FailWithErrno();
    done += static_cast<size_t>(put);
  }
}

}  // namespace knbox
