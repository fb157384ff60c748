/*
 * Checks that a file's permission bits and group are turned into who besides its owner may write
 * it.
 */
#include "services/files/write_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

TEST(WriteAccessOf, TellsWhoElseMayWrite) {
  testing::TempDir dir;
  testing::TempDir::Write("USER.DAT", "");
  chmod("USER.DAT", 0644);
  EXPECT_FALSE(WriteAccessOf("USER.DAT")->others);
  EXPECT_FALSE(WriteAccessOf("USER.DAT")->foreign_group);
  chmod("USER.DAT", 0666);
  EXPECT_TRUE(WriteAccessOf("USER.DAT")->others);
  // Giving a file to an arbitrary group takes root, so other users skip this part. Mode 0664 then
  // leaves the group as the only outside writer.
  if (geteuid() == 0) {
    ASSERT_EQ(chown("USER.DAT", 0, 65534), 0);
    chmod("USER.DAT", 0664);
    const std::optional<WriteAccess> access = WriteAccessOf("USER.DAT");
    EXPECT_FALSE(access->others);
    EXPECT_TRUE(access->foreign_group) << access->group;
  }
  EXPECT_FALSE(WriteAccessOf("MISSING.DAT").has_value());
}

}  // namespace
}  // namespace knbox
