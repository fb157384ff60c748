/*
 * Two separate inquiries into a folder's storage. StorageOf resolves the folder, asks statfs for
 * the magic number and the free blocks, then picks the folder's line out of the mount table, so
 * kind and type come from different sources. TestLocks tries real locks on a scratch file, with
 * forked children as the other process. Its two checks keep their order: the first lock is closed
 * before the second check, which would otherwise find the file still locked.
 */
#include "services/files/storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "services/file_descriptor.h"
#include "services/folder.h"

namespace knbox {
namespace {

struct MagicKind {
  int64_t magic;
  StorageKind kind;
};

// statfs's f_type of the file systems a BBS is found on (linux/magic.h).
constexpr std::array<MagicKind, 20> kMagicKinds = {{
    {0xEF53, StorageKind::kLocal},             // ext2, ext3, ext4
    {0x58465342, StorageKind::kLocal},         // xfs
    {0x9123683E, StorageKind::kLocal},         // btrfs
    {0x2FC12FC1, StorageKind::kLocal},         // zfs
    {0xF2F52010, StorageKind::kLocal},         // f2fs
    {0x3153464A, StorageKind::kLocal},         // jfs
    {0x52654973, StorageKind::kLocal},         // reiserfs
    {0x4D44, StorageKind::kLocal},             // vfat
    {0x5346544E, StorageKind::kLocal},         // ntfs
    {0x6969, StorageKind::kNfs},               // nfs
    {0x517B, StorageKind::kSmb},               // smb
    {0xFF534D42, StorageKind::kSmb},           // cifs
    {0xFE534D42, StorageKind::kSmb},           // smb2
    {0x65735546, StorageKind::kFuse},          // fuse
    {0x794C7630, StorageKind::kOverlay},       // overlayfs
    {0x01021994, StorageKind::kTmpfs},         // tmpfs
    {0x01021997, StorageKind::kNetworkOther},  // 9p
    {0x00C36400, StorageKind::kNetworkOther},  // ceph
    {0x5346414F, StorageKind::kNetworkOther},  // afs
    {0x73757245, StorageKind::kNetworkOther},  // coda
}};

// Reads until the stream ends instead of asking for a size, since files under /proc report 0. A
// file that cannot be opened gives an empty string.
std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream words(line);
  for (std::string word; words >> word;) fields.push_back(word);
  return fields;
}

// mountinfo writes blanks and backslashes in paths as octal escapes.
std::string Unescaped(const std::string& path) {
  std::string out;
  for (size_t k = 0; k < path.size(); ++k) {
    // Three characters must follow the backslash: in "/mnt/my\040bbs" the digits 040 are octal for
    // 32, a blank, and k steps past them.
    if (path[k] == '\\' && k + 3 < path.size()) {
      out += static_cast<char>(std::strtol(path.substr(k + 1, 3).c_str(), nullptr, 8));
      k += 3;
    } else {
      out += path[k];
    }
  }
  return out;
}

// Zeroed l_start and l_len cover the file to its end, however far it grows. The lock belongs to
// the open file description, not the process: a second open conflicts with it, while a descriptor
// inherited over fork shares it. The call returns at once instead of waiting.
bool LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The other process's part of the lock test, in a child: only calls that
// are safe after fork.
int TryLockInChild(const char* path) {
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return 2;
  if (LockWhole(fd)) return 1;
  // Exit status 0 means another holds the lock, 1 that it was granted, 2 that the test could not
  // tell.
  return errno == EAGAIN || errno == EACCES ? 0 : 2;
}

int ExitStatusOf(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child takes the lock, says so, and is killed holding it.
bool LetGoWhenTheHolderDies(const std::string& path) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return false;
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    const char taken = fd >= 0 && LockWhole(fd) ? 1 : 0;
    [[maybe_unused]] const ssize_t told = write(ready[1], &taken, 1);
    pause();
    _exit(0);
  }
  // Without this the read below would wait forever if the child died before writing, as the pipe
  // would never end.
  close(ready[1]);
  char taken = 0;
  const bool held = holder > 0 && read(ready[0], &taken, 1) == 1 && taken == 1;
  close(ready[0]);
  if (holder > 0) {
    // The holder sleeps in pause, so it is killed before the wait; once it is reaped, its
    // descriptors are closed and the lock can be tried afresh.
    kill(holder, SIGKILL);
    ExitStatusOf(holder);
  }
  if (!held) return false;
  const FileDescriptor again(open(path.c_str(), O_RDWR | O_CLOEXEC));
  return again.Get() >= 0 && LockWhole(again.Get());
}

}  // namespace

StorageKind StorageKindOfMagic(int64_t magic) {
  for (const MagicKind& entry : kMagicKinds) {
    if (entry.magic == magic) return entry.kind;
  }
  return StorageKind::kUnknown;
}

std::string StorageKindName(StorageKind kind) {
  switch (kind) {
    case StorageKind::kLocal:
      return "a local disk";
    case StorageKind::kNfs:
      return "NFS";
    case StorageKind::kSmb:
      return "SMB/CIFS";
    case StorageKind::kFuse:
      return "FUSE";
    case StorageKind::kOverlay:
      return "overlay";
    case StorageKind::kTmpfs:
      return "tmpfs";
    case StorageKind::kNetworkOther:
      return "a network file system";
    case StorageKind::kUnknown:
      return "an unknown file system";
  }
  return "";
}

bool HasMountOption(const std::string& options, const std::string& word) {
  std::istringstream parts(options);
  for (std::string part; std::getline(parts, part, ',');) {
    // Matches only from the start of an option: "vers" finds "vers=3", but "lock" does not find
    // "nolock".
    if (part == word || part.rfind(word + "=", 0) == 0) return true;
  }
  return false;
}

// A mountinfo line: id parent major:minor root mount-point options
// [optional fields] - type source super-options.
MountEntry MountEntryFor(const std::string& mountinfo, const std::string& folder) {
  MountEntry best;
  size_t best_length = 0;
  std::istringstream lines(mountinfo);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = Fields(line);
    // Fields 0 to 5 are fixed, so the dash is sought from 6 on; the size check after it also
    // guarantees that f[4] and f[5] exist.
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 1 >= f.size()) continue;
    const std::string mount_point = Unescaped(f[4]);
    // For /srv/bbs/door, "/srv" (4) beats "/" (1). At equal length the later line wins, being the
    // mount laid over the earlier one.
    if (!IsWithin(folder, mount_point) || mount_point.size() < best_length) continue;
    best_length = mount_point.size();
    best.type = f[dash + 1];
    best.options = f[5] + (dash + 3 < f.size() ? "," + f[dash + 3] : "");
  }
  return best;
}

StorageFacts StorageOf(const std::string& folder) {
  StorageFacts facts;
  // Mount points are compared as text, so links must be resolved first.
  const std::string resolved = RealFolder(folder);
  if (resolved.empty()) return facts;
  struct statfs info {};
  if (statfs(resolved.c_str(), &info) != 0) return facts;
  facts.kind = StorageKindOfMagic(static_cast<int64_t>(info.f_type));
  facts.free_bytes = static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_bsize);
  const MountEntry mount = MountEntryFor(ReadWholeFile("/proc/self/mountinfo"), resolved);
  facts.type = mount.type;
  facts.options = mount.options;
  return facts;
}

LockTest TestLocks(const std::string& folder) {
  LockTest test;
  const std::string path = folder + "/.knbox-lock-test-" + std::to_string(getpid());
  FileDescriptor first(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (first.Get() < 0) {
    test.error = errno;
    return test;
  }
  test.done = true;
  if (!LockWhole(first.Get())) {
    test.error = errno;
  } else {
    const pid_t other = fork();
    if (other == 0) _exit(TryLockInChild(path.c_str()));
    test.second_refused = other > 0 && ExitStatusOf(other) == 0;
    // The first child has been waited for, so no other process shares this lock and closing the
    // descriptor frees it.
    first.Close();
    test.let_go_on_death = LetGoWhenTheHolderDies(path);
  }
  unlink(path.c_str());
  return test;
}

}  // namespace knbox
