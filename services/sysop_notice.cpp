#include "services/sysop_notice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

#include "services/file_descriptor.h"

namespace knbox {
namespace {

bool WriteWhole(int fd, const std::string& bytes) {
  for (;;) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    // EINTR means nothing was written, so trying again cannot double the line; a short write
    // returns false instead of being continued.
    if (put < 0 && errno == EINTR) continue;
    return put == static_cast<ssize_t>(bytes.size());
  }
}

// A line a full disk cut short is taken back off the file's end, so the
// next node's line never joins it. No other append can land behind it
// while the disk has no room, so its bytes are the file's last.
bool AppendWhole(int fd, const std::string& bytes) {
  for (;;) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put == static_cast<ssize_t>(bytes.size())) return true;
    const off_t end = lseek(fd, 0, SEEK_CUR);
    if (put > 0 && end >= put) {
      [[maybe_unused]] const int ignored = ftruncate(fd, end - put);
    }
    return false;
  }
}

}  // namespace

bool AppendLogLine(const std::string& path, std::string_view line, bool create) {
  FileDescriptor log(open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0666));
  if (log.Get() < 0) return false;
  const bool written = AppendWhole(log.Get(), std::string(line) + "\n");
  return log.Close() && written;
}

bool StderrIsOneOf(std::span<const int> fds) {
  struct stat err {};
  if (fstat(STDERR_FILENO, &err) != 0) return false;
  for (int fd : fds) {
    struct stat other {};
    if (fd >= 0 && fstat(fd, &other) == 0 && other.st_dev == err.st_dev && other.st_ino == err.st_ino) return true;
  }
  return false;
}

void WriteStderrLine(std::string_view line) { WriteWhole(STDERR_FILENO, std::string(line) + "\n"); }

// The name syslog prefixes every line with must outlive each call.
void SendToSystemLog(const std::string& program, std::string_view line) {
  static std::string ident;
  if (ident != program) {
    ident = program;
    openlog(ident.c_str(), LOG_PID | LOG_NDELAY, LOG_USER);
  }
  syslog(LOG_NOTICE, "%.*s", static_cast<int>(line.size()), line.data());
}

}  // namespace knbox
