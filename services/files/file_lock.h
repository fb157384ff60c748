// Locks on the files that every node of the BBS shares. They are POSIX
// open-file-description locks: they belong to one open of the file, so two
// opens exclude each other even inside one process, a second lock taken
// through the same open never blocks on the first, and the kernel drops
// them when their holder dies. No lock files, nothing to go stale; they
// also hold between machines on a network file system that carries POSIX
// locks (NFS, SMB with POSIX extensions).
//
// The locks of one open merge as POSIX locks do: releasing one range frees
// every byte of it, also bytes another lock of the same open covers. One
// open therefore takes only ranges that do not meet.
//
// A wait is bounded: a lock not granted within kLockWait is error 70
// (Permission denied) on that file, never a hang.
//
// A file that is deleted or replaced by rename while a node waits for its
// lock is no longer the file its name stands for: OpenLocked (record_file.h)
// checks the name again once the lock is granted and starts over on the new
// file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "services/clock.h"
#include "services/file_descriptor.h"

namespace knbox {

constexpr int64_t kLockWaitMs = 5000;
// What a failure of a lock never granted says beside its file.
std::string LockNotGranted();

// Bytes [start, start + length); a length of 0 runs to any end the file
// may grow to, so {0, 0} is the whole file.
struct ByteRange {
  int64_t start = 0;
  int64_t length = 0;
};

// An exclusive lock on a range of one open file, held until the object goes.
// It keeps its own duplicate of the descriptor (the same open file), so
// closing the file it was taken through neither drops it nor lets a reused
// descriptor number unlock something else.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits until the range of fd is free, looking again after short sleeps
  // on clock; error 70 for name when kLockWaitMs pass first. Other lock
  // failures (a network file system without locks) are their error codes.
  static FileLock Wait(int fd, const std::string& name, ByteRange range, Clock& clock);
  // The lock if another open holds no part of the range now, else nothing.
  static std::optional<FileLock> Try(int fd, const std::string& name, ByteRange range);

  bool Held() const { return fd_.Get() >= 0; }
  void Release();

 private:
  FileLock(FileDescriptor fd, ByteRange range) : fd_(std::move(fd)), range_(range) {}

  FileDescriptor fd_;
  ByteRange range_;
};

// True while path names the very file open on fd: it was neither deleted
// nor replaced by another file under the same name.
bool StillNamed(int fd, const std::string& path);

}  // namespace knbox
