/*
 * Checks how a folder's storage is judged: the kind of file system, its mount entry and options,
 * its free space, and whether file locks work there. The first two are tested on fixed numbers and
 * text, so they need no such mounts on the machine. The last two query real folders and depend on
 * the temporary folder's file system.
 */
#include "services/files/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

TEST(StorageKindOfMagic, NamesTheFileSystemsABbsSitsOn) {
  // Two numbers both mean SMB, and a number that is not known gives kUnknown instead of failing.
  const struct {
    int64_t magic;
    StorageKind kind;
  } cases[] = {
      {0xEF53, StorageKind::kLocal},       {0x58465342, StorageKind::kLocal}, {0x6969, StorageKind::kNfs},
      {0xFF534D42, StorageKind::kSmb},     {0xFE534D42, StorageKind::kSmb},   {0x65735546, StorageKind::kFuse},
      {0x794C7630, StorageKind::kOverlay}, {0x01021994, StorageKind::kTmpfs}, {0x12345, StorageKind::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(StorageKindOfMagic(c.magic), c.kind) << std::hex << c.magic;
}

// /proc/self/mountinfo: the entry of the longest mount point holding the
// folder gives its type and options (the mount's, then the super block's).
TEST(MountEntryFor, TakesTheLongestMountPointThatHoldsTheFolder) {
  // Mount points nest here, so several entries can hold one folder. The kernel writes a space in a
  // path as \040, which must be decoded before comparing.
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
      "40 22 0:40 / /srv/bbs rw,relatime shared:20 - nfs4 fs:/bbs rw,vers=4.2,local_lock=none\n"
      "41 40 0:41 / /srv/bbs/doors rw,nosuid - fuse.sshfs me@host:/doors rw,user_id=0\n"
      "42 22 0:42 / /srv/bbs\\040old rw - nfs fs:/old rw,vers=3,nolock\n";
  // A match has to end at a path separator: /srv/bbsx belongs to the root entry, not to /srv/bbs.
  // The expected options are both lists joined by a comma.
  const struct {
    const char* folder;
    const char* type;
    const char* options;
  } cases[] = {
      {"/home/sam", "ext4", "rw,relatime,rw,errors=remount-ro"},
      {"/srv/bbs", "nfs4", "rw,relatime,rw,vers=4.2,local_lock=none"},
      {"/srv/bbs/node1", "nfs4", "rw,relatime,rw,vers=4.2,local_lock=none"},
      {"/srv/bbs/doors/knbox", "fuse.sshfs", "rw,nosuid,rw,user_id=0"},
      {"/srv/bbsx", "ext4", "rw,relatime,rw,errors=remount-ro"},
      {"/srv/bbs old/knbox", "nfs", "rw,rw,vers=3,nolock"},
  };
  for (const auto& c : cases) {
    const MountEntry entry = MountEntryFor(mountinfo, c.folder);
    EXPECT_EQ(entry.type, c.type) << c.folder;
    EXPECT_EQ(entry.options, c.options) << c.folder;
  }
  // Option names are compared whole, up to a comma or an equals sign, so nolockx does not count as
  // nolock.
  EXPECT_TRUE(HasMountOption("rw,vers=3,nolock", "nolock"));
  EXPECT_TRUE(HasMountOption("rw,local_lock=all", "local_lock"));
  EXPECT_FALSE(HasMountOption("rw,nolockx", "nolock"));
}

TEST(StorageOf, ATemporaryFolderIsKnownAndHasRoom) {
  testing::TempDir dir;
  const StorageFacts facts = StorageOf(dir.Path());
  EXPECT_NE(facts.kind, StorageKind::kUnknown) << facts.type;
  EXPECT_FALSE(facts.type.empty());
  EXPECT_GT(facts.free_bytes, 0);
  // A missing folder is reported through an empty type.
  EXPECT_EQ(StorageOf(dir.Path() + "/missing").type, "");
}

// On a file system that carries locks, another process is refused the
// lock one holds, and a dead holder's lock is free; the scratch file goes.
TEST(TestLocks, HoldAgainstAnotherProcessAndGoWithADeadHolder) {
  testing::TempDir dir;
  const LockTest test = TestLocks(dir.Path());
  EXPECT_TRUE(test.done);
  EXPECT_EQ(test.error, 0);
  EXPECT_TRUE(test.second_refused);
  EXPECT_TRUE(test.let_go_on_death);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "the scratch file is gone";
}

TEST(TestLocks, AFolderThatTakesNoFileSaysWhy) {
  const LockTest test = TestLocks("/nonexistent-knbox-folder");
  EXPECT_FALSE(test.done);
  // The error is the errno value of the failed attempt; in the successful test it is 0.
  EXPECT_EQ(test.error, ENOENT);
}

}  // namespace
}  // namespace knbox
