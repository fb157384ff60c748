/*
 * Runs the DOS-style file calls on real files in a temporary folder and checks what they return
 * and what is left on disk. FileExists answers -1 or 0, WhyNotReadable gives the reason as an
 * error code, and DeleteFile and RenameFile return 0 or a DOS error number. Names may be given
 * with backslashes and in another letter case, while the checks on disk use the real spelling.
 * Tests of missing permissions go through AsUnprivileged, because permission bits do not hold root
 * back.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "services/dos.h"
#include "services/failure.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/another_user.h"

namespace knbox {
namespace {

using testing::TempDir;

// A play directory: a file, a folder holding a file, and a named pipe.
class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDir::Write("PRESENT.TXT", "here");
    std::filesystem::create_directory("FOLDER");
    TempDir::Write("FOLDER/INNER.DAT", "inside");
    // A pipe has a name but is no regular file, and opening one to read can block until a writer
    // comes.
    ASSERT_EQ(mkfifo("PIPE", 0600), 0);
  }
  TempDir dir_;
};

// What run returns for a user the permission bits hold back: this one, or
// nobody when root runs the tests, the files named given to him first so
// that their own bits are what he meets.
int AsUnprivileged(const std::function<int()>& run, std::initializer_list<const char*> his_files) {
  if (geteuid() != 0) return run();
  // The other user has to get through the play directory before the bits of a file in it can
  // matter.
  chmod(".", 0755);
  for (const char* name : his_files) EXPECT_EQ(chown(name, testing::kNobody, testing::kNobody), 0) << name;
  return testing::AsAnotherUser(run);
}

TEST_F(DosFilesTest, FileExists) {
  struct Case {
    std::string name;
    int expected;
  };
  // A name ends at its first NUL, so the one with .BAK behind it finds PRESENT.TXT. Its length of
  // 16 (11 + 1 + 4) has to be given, or std::string itself would stop at the NUL. Wildcards match
  // nothing, and a folder or a pipe does not count as a file.
  const Case cases[] = {
      {"PRESENT.TXT", -1},
      {"MISSING.TXT", 0},
      {"", 0},
      {"FOLDER", 0},
      {"FOLDER\\INNER.DAT", -1},
      {"folder\\inner.dat", -1},
      {"PRES*.TXT", 0},
      {"PRESENT.TX?", 0},
      {"PIPE", 0},
      {std::string("PRESENT.TXT\0.BAK", 16), -1},
      {"NOFOLDER\\PRESENT.TXT", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.expected) << "case \"" << c.name << "\"";
}

// Why FileExists says no, for the sysop's true reason.
TEST_F(DosFilesTest, WhyNotReadableGivesTheReason) {
  const struct {
    const char* name;
    int16_t code;
  } cases[] = {
      {"PRESENT.TXT", 0},
      {"folder\\inner.dat", 0},
      {"MISSING.TXT", kFileNotFound},
      {"", kFileNotFound},
      {"NOFOLDER\\PRESENT.TXT", kPathNotFound},
      {"FOLDER", kPathFileAccessError},
      {"PIPE", kPathFileAccessError},
  };
  for (const auto& c : cases) EXPECT_EQ(WhyNotReadable(c.name), c.code) << "case \"" << c.name << "\"";
  // Mode 0200 lets the owner write but not read. The table above needs the file readable, so this
  // comes after it.
  chmod("PRESENT.TXT", 0200);
  EXPECT_EQ(AsUnprivileged([] { return int{WhyNotReadable("PRESENT.TXT")}; }, {"PRESENT.TXT"}), kPermissionDenied);
}

TEST_F(DosFilesTest, FileExistsIsFalseForAFileThatCannotBeRead) {
  TempDir::Write("SECRET.DAT", "x");
  chmod("SECRET.DAT", 0200);
  EXPECT_EQ(AsUnprivileged([] { return FileExists("SECRET.DAT"); }, {"SECRET.DAT"}), 0);
  // The same call on the same file, now readable, shows that the 0 came from the mode and not from
  // the folder or the change of user.
  chmod("SECRET.DAT", 0600);
  EXPECT_EQ(AsUnprivileged([] { return FileExists("SECRET.DAT"); }, {"SECRET.DAT"}), -1) << "the file is his to read";
}

TEST_F(DosFilesTest, DeleteFile) {
  struct Case {
    std::string name;
    int expected;
    const char* gone;  // the file removed on success, else nullptr
    const char* kept;  // a file that must still be there
  };
  // These are the DOS numbers: 2 is file not found, 3 path not found and 5 access denied. A file
  // used as a folder counts as a missing path, so PRESENT.TXT\X.DAT gives 3.
  const Case cases[] = {
      {"PRESENT.TXT", 0, "PRESENT.TXT", "FOLDER/INNER.DAT"},
      {"folder\\inner.dat", 0, "FOLDER/INNER.DAT", "PRESENT.TXT"},
      {"MISSING.TXT", 2, nullptr, "PRESENT.TXT"},
      {"", 2, nullptr, "PRESENT.TXT"},
      {"PRES*.TXT", 2, nullptr, "PRESENT.TXT"},
      {"NOFOLDER\\X.DAT", 3, nullptr, "PRESENT.TXT"},
      {"PRESENT.TXT\\X.DAT", 3, nullptr, "PRESENT.TXT"},
      {"FOLDER", 5, nullptr, "FOLDER/INNER.DAT"},
  };
  for (const Case& c : cases) {
    // Earlier cases delete these files, so both are written again for each case.
    TempDir::Write("PRESENT.TXT", "here");
    TempDir::Write("FOLDER/INNER.DAT", "inside");
    EXPECT_EQ(DeleteFile(c.name), c.expected) << "case \"" << c.name << "\"";
    if (c.gone) {
      EXPECT_FALSE(TempDir::Exists(c.gone)) << "case \"" << c.name << "\"";
    }
    EXPECT_TRUE(TempDir::Exists(c.kept)) << "case \"" << c.name << "\"";
  }
}

TEST_F(DosFilesTest, RenameFile) {
  struct Case {
    std::string from, to;
    int expected;
  };
  // A target that already exists is overwritten, while an empty target name gives 2.
  const Case cases[] = {
      {"PRESENT.TXT", "RENAMED.TXT", 0}, {"present.txt", "TAKEN.TXT", 0}, {"MISSING.TXT", "RENAMED.TXT", 2},
      {"PRES*.TXT", "RENAMED.TXT", 2},   {"PRESENT.TXT", "", 2},
  };
  for (const Case& c : cases) {
    // The first case leaves this file behind, and it would otherwise be there as a target for the
    // later ones.
    std::filesystem::remove("RENAMED.TXT");
    TempDir::Write("PRESENT.TXT", "here");
    TempDir::Write("TAKEN.TXT", "replaced");
    EXPECT_EQ(RenameFile(c.from, c.to), c.expected) << "case " << c.from << " to " << c.to;
    if (c.expected == 0) {
      EXPECT_EQ(TempDir::Read(c.to), "here") << "case " << c.from << " to " << c.to;
      EXPECT_FALSE(TempDir::Exists("PRESENT.TXT")) << "case " << c.from << " to " << c.to;
    } else {
      EXPECT_EQ(TempDir::Read("PRESENT.TXT"), "here") << "case " << c.from << " to " << c.to;
    }
  }
}

// Deleting a file takes write permission on its folder, not on the file, so it is the folder that
// is handed to the other user. Mode 0500 still lets him list and enter it.
TEST_F(DosFilesTest, DeleteFileInAReadOnlyFolderIsAccessDenied) {
  chmod("FOLDER", 0500);
  EXPECT_EQ(AsUnprivileged([] { return DeleteFile("FOLDER\\INNER.DAT"); }, {"FOLDER"}), 5);
  // With write permission back, the folder can be emptied again.
  chmod("FOLDER", 0700);
  EXPECT_TRUE(TempDir::Exists("FOLDER/INNER.DAT"));
}

}  // namespace
}  // namespace knbox
