/*
 * Checks how system errors become the program's numeric error codes, first from errno alone and
 * then with the path that failed.
 */
#include "services/failure.h"

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

TEST(FailureTest, ErrnoToErrorCode) {
  struct Case {
    int err;
    int code;
  };
  const Case cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76},      {ENOSPC, 61}, {EDQUOT, 61},  {EACCES, 70},
      {EPERM, 70},  {EROFS, 75},        {EBUSY, 75},  {ETXTBSY, 75}, {EISDIR, 75},
      {EIO, 57},    {ENAMETOOLONG, 64}, {ENOMEM, 7},  {EMFILE, 57},  {EINVAL, 57},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorCodeFromErrno(c.err), c.code) << "case errno " << c.err;
}

// ENOENT alone cannot tell a missing file from a missing folder, so the path decides: 53 if the
// folder that should hold the file exists, 76 if not. EACCES keeps its 70 even under a missing
// folder.
TEST(FailureTest, MissingFolderIsPathNotFound) {
  testing::TempDir dir;
  std::filesystem::create_directory("FOLDER");
  struct Case {
    const char* path;
    int code;
  };
  const Case cases[] = {
      {"MISSING.TXT", 53},
      {"FOLDER/MISSING.TXT", 53},
      {"NOFOLDER/MISSING.TXT", 76},
      {"NOFOLDER/DEEPER/MISSING.TXT", 76},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorCodeForPath(ENOENT, c.path), c.code) << "case " << c.path;
  EXPECT_EQ(ErrorCodeForPath(EACCES, "NOFOLDER/X"), 70);
}

}  // namespace
}  // namespace knbox
