// Locks on shared files: which ranges exclude which, how long a lock lives,
// the bounded wait, a holder that dies, and a file replaced or deleted
// while a node waits for it.
#include "services/files/file_lock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "services/failure.h"
#include "services/files/record_file.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/failure_code.h"

namespace knbox {
namespace {

using testing::FailureCode;
using testing::FakeClock;
using testing::TempDir;

constexpr const char* kShared = "SHARED.DAT";
// An offset far past the end of the files used here; a lock may cover bytes that do not exist. The
// shift needs a 64-bit operand, since shifting a 32-bit int by 40 is undefined.
constexpr int64_t kFarOut = int64_t{1} << 40;

class FileLockTest : public ::testing::Test {
 protected:
  TempDir dir_;
  FakeClock clock_;
};

struct RangeCase {
  const char* name;
  ByteRange held;
  ByteRange tried;
  bool granted;
};

// Both opens are in one process, so a lock has to belong to the open file: classic POSIX record
// locks belong to the process and would grant both. A range is an offset and a length, and length
// 0 runs on without end. {100, 0} leaves {50, 50} free, which stops at byte 99, but shuts out
// {150, 1}.
TEST_F(FileLockTest, TwoOpensExcludeEachOtherOnlyWhereTheirRangesMeet) {
  const RangeCase cases[] = {
      {"same record", {0, 50}, {0, 50}, false},
      {"next record", {0, 50}, {50, 50}, true},
      {"overlapping by a byte", {0, 50}, {49, 50}, false},
      {"whole file against a range far past the end", {0, 0}, {kFarOut, 1}, false},
      {"to the end against a range before it", {100, 0}, {50, 50}, true},
      {"to the end against a range inside it", {100, 0}, {150, 1}, false},
  };
  for (const RangeCase& c : cases) {
    RecordFile holder(kShared, 50), other(kShared, 50);
    // Destroyed at the end of each pass, before the two files, so the next case starts with
    // nothing locked.
    std::optional<FileLock> held = holder.TryLock(c.held);
    ASSERT_TRUE(held) << "case " << c.name;
    EXPECT_EQ(other.TryLock(c.tried).has_value(), c.granted) << "case " << c.name;
  }
}

// Closing the file a lock was taken through must not drop the lock, as it would with classic POSIX
// locks. It lasts until Release is called or the object is destroyed.
TEST_F(FileLockTest, ALockLastsAsLongAsItsObjectNotItsDescriptor) {
  RecordFile other(kShared, 50);
  std::optional<FileLock> lock;
  {
    RecordFile holder(kShared, 50);
    lock = holder.TryLock({0, 50});
    ASSERT_TRUE(lock);
  }
  // A lock granted to a probe like this is a temporary, gone at the end of the statement, so it
  // does not disturb the checks that follow.
  EXPECT_FALSE(other.TryLock({0, 50})) << "the file it was taken through is closed";
  lock->Release();
  EXPECT_FALSE(lock->Held());
  EXPECT_TRUE(other.TryLock({0, 50})) << "released";
}

// A call holds its player's record for the whole call and takes the
// ledger's gate past the records now and then through the same open.
TEST_F(FileLockTest, LocksOfOneOpenNeitherBlockNorReleaseEachOther) {
  RecordFile mine(kShared, 50), theirs(kShared, 50);
  std::optional<FileLock> record = mine.TryLock({100, 50});
  ASSERT_TRUE(record);
  std::optional<FileLock> gate = mine.TryLock({kFarOut, 1});
  ASSERT_TRUE(gate);
  gate->Release();
  EXPECT_TRUE(theirs.TryLock({kFarOut, 1})) << "the gate is free again";
  EXPECT_FALSE(theirs.TryLock({100, 50})) << "the record is still held";
}

// The holder keeps its lock throughout, so the wait has to run out. Time is the fake clock's, so
// no real seconds pass.
TEST_F(FileLockTest, AWaitEndsInErrorSeventyNamingTheFileAfterTheBound) {
  RecordFile holder(kShared, 50), waiter(kShared, 50);
  std::optional<FileLock> held = holder.TryLock({0, 0});
  ASSERT_TRUE(held);
  std::string subject, detail;
  try {
    waiter.Lock({0, 0}, clock_);
    ADD_FAILURE() << "the lock was granted";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kPermissionDenied);
    subject = failure.subject;
    detail = failure.detail;
  }
  // The name is searched for, not compared, so the subject may hold more than the bare name.
  EXPECT_NE(subject.find(kShared), std::string::npos) << subject;
  EXPECT_EQ(detail, "locked by another node for more than 5 seconds");
  EXPECT_GE(clock_.MonotonicMs(), kLockWaitMs);
  EXPECT_LE(clock_.MonotonicMs(), kLockWaitMs + 20) << "gave up soon after the bound";
}

TEST_F(FileLockTest, AWaitIsGrantedSoonAfterTheHolderLetsGo) {
  RecordFile holder(kShared, 50), waiter(kShared, 50);
  std::optional<FileLock> held = holder.TryLock({0, 0});
  // There is no second thread, so this callback, run as the fake clock moves, is the chance to let
  // go while Lock is waiting. The holder lets go once the clock reads 40 ms or more, and the limit
  // of 56 allows for a next try up to 16 ms later.
  clock_.on_advance = [&](int64_t) {
    if (clock_.MonotonicMs() >= 40) held.reset();
  };
  FileLock lock = waiter.Lock({0, 0}, clock_);
  EXPECT_TRUE(lock.Held());
  EXPECT_GE(clock_.MonotonicMs(), 40);
  EXPECT_LE(clock_.MonotonicMs(), 40 + 16);
}

TEST_F(FileLockTest, TheKernelDropsTheLockOfAHolderThatDies) {
  TempDir::Write(kShared, "x");
  // The child reports through this pipe once it has tried for the lock. Without that, the parent
  // might try first and be granted it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RecordFile file(kShared, 50);
    std::optional<FileLock> lock = file.TryLock({0, 0});
    const char told = lock ? 'y' : 'n';
    if (write(ready[1], &told, 1) != 1) _exit(1);
    // Keeps the child alive, and its lock with it, until the signal arrives. The child leaves by
    // _exit so that it does not run the clean-up of the test it was copied from.
    pause();
    _exit(0);
  }
  char told = 0;
  ASSERT_EQ(read(ready[0], &told, 1), 1);
  ASSERT_EQ(told, 'y');
  // Opened after the fork, so that the child holds no copy of this open.
  RecordFile mine(kShared, 50);
  EXPECT_FALSE(mine.TryLock({0, 0})) << "held by the other process";
  kill(child, SIGKILL);
  // kill just sends the signal; when waitpid returns, the child has ended and its files are
  // closed.
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(mine.TryLock({0, 0})) << "its holder was killed";
  close(ready[0]);
  close(ready[1]);
}

// StillNamed tells whether the name still leads to the file that is open. Writing in place keeps
// the same file, while a rename over it or a new file under the old name does not. The open file
// keeps its inode in use, so the one made again cannot be mistaken for it by getting the same
// number.
TEST_F(FileLockTest, StillNamedUntilTheFileIsDeletedOrReplaced) {
  struct Case {
    const char* name;
    void (*change)();
    bool still_named;
  };
  const Case cases[] = {
      {"left alone", [] {}, true},
      {"rewritten in place", [] { RecordFile(kShared, 1).Write(1, "y"); }, true},
      {"deleted", [] { std::remove(kShared); }, false},
      {"replaced by rename",
       [] {
         TempDir::Write("NEW.TMP", "new");
         std::rename("NEW.TMP", kShared);
       },
       false},
      {"deleted and made again",
       [] {
         std::remove(kShared);
         TempDir::Write(kShared, "x");
       },
       false},
  };
  for (const Case& c : cases) {
    TempDir::Write(kShared, "x");
    RecordFile file(kShared, 1);
    c.change();
    EXPECT_EQ(file.StillNamed(), c.still_named) << "case " << c.name;
  }
}

// The holder deletes the file, or writes it anew under another name and
// renames that over it (as the top-ten list is replaced), then lets go: the
// waiter ends up holding the file the name stands for now.
TEST_F(FileLockTest, OpenLockedStartsOverOnAFileReplacedOrDeletedDuringTheWait) {
  struct Case {
    const char* name;
    void (*change)();
    std::string want;
  };
  const Case cases[] = {
      {"replaced by rename",
       [] {
         TempDir::Write("NEW.TMP", "new");
         std::rename("NEW.TMP", kShared);
       },
       "new"},
      {"deleted", [] { std::remove(kShared); }, ""},
  };
  for (const Case& c : cases) {
    TempDir::Write(kShared, "old");
    RecordFile holder(kShared, 1);
    std::optional<FileLock> held = holder.TryLock({0, 0});
    // The change comes before the release, so the waiter gets its lock on a file the name no
    // longer stands for and has to open the name again. The test of held keeps later advances from
    // making the change twice.
    clock_.on_advance = [&](int64_t) {
      if (!held) return;
      c.change();
      held.reset();
    };
    // After a deletion OpenLocked makes the file anew, which is why that case wants empty
    // contents.
    LockedFile locked = OpenLocked(kShared, 1, clock_);
    EXPECT_EQ(locked.file.Bytes(), c.want) << "case " << c.name;
    EXPECT_TRUE(locked.file.StillNamed()) << "case " << c.name;
    RecordFile other(kShared, 1);
    EXPECT_FALSE(other.TryLock({0, 0})) << "case " << c.name << ": the lock is on the file the name stands for";
    // The callback refers to c and held, which end with this pass, while clock_ lives on.
    clock_.on_advance = nullptr;
  }
}

}  // namespace
}  // namespace knbox
