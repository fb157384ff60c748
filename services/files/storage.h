// What a folder's storage is, for the sysop who has to know whether the
// nodes sharing it can trust their locks: the file system's kind (statfs),
// the options it is mounted with (/proc/self/mountinfo), the free space,
// and a live test that a lock taken there holds against another process
// and is let go when its holder dies.
#pragma once

#include <cstdint>
#include <string>

namespace knbox {

enum class StorageKind { kLocal, kNfs, kSmb, kFuse, kOverlay, kTmpfs, kNetworkOther, kUnknown };

struct StorageFacts {
  StorageKind kind = StorageKind::kUnknown;
  std::string type;     // as mounted: "ext4", "nfs4", "fuse.sshfs", "cifs"
  std::string options;  // the mount's and the file system's options, comma-separated
  int64_t free_bytes = -1;
};

// The storage folder sits on; kUnknown with the type empty when it cannot
// be looked at.
StorageFacts StorageOf(const std::string& folder);

// The kind of a statfs file-system magic number.
StorageKind StorageKindOfMagic(int64_t magic);

// "a local disk", "NFS", "SMB/CIFS", "FUSE", "overlay", "tmpfs".
std::string StorageKindName(StorageKind kind);

// Whether the options hold one of the words (a word, or a word=...).
bool HasMountOption(const std::string& options, const std::string& word);

// The mountinfo line's file-system type and options for folder: the
// entry of the longest mount point that holds it. Pure, over the text of
// /proc/self/mountinfo, so tests give their own.
struct MountEntry {
  std::string type;
  std::string options;
};
MountEntry MountEntryFor(const std::string& mountinfo, const std::string& folder);

struct LockTest {
  bool done = false;             // false: the scratch file could not be made (error says why)
  int error = 0;                 // errno of a lock the file system refused, or of the scratch file
  bool second_refused = false;   // another process was refused the lock the first holds
  bool let_go_on_death = false;  // a lock was free again once its holder died
};

// Takes a lock on a scratch file made in folder and has a child process try
// for it; then a child takes it and dies, and the lock must be free. The
// scratch file is removed again.
LockTest TestLocks(const std::string& folder);

}  // namespace knbox
