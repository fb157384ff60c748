/*
 * Checks how a DOS file name becomes a path on a case-sensitive disk. ResolveDosPath turns
 * backslashes into slashes, replaces or drops a drive letter, and matches each part of the name,
 * whatever its case, against what the folders hold. The expected paths depend on the tree made in
 * SetUp and on the DRIVE_C and DRIVE_D variables.
 */
#include "services/files/dos_path.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

using testing::TempDir;

// A BBS tree as a Linux BBS package leaves it: mixed-case names.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("Pcb/Main");
    TempDir::Write("Pcb/Main/PcbOard.Dat", "x");
    TempDir::Write("Pcb/door.sys", "x");
    TempDir::Write("USER.DAT", "x");
    // The environment belongs to the whole process, so a drive set outside or by another test
    // would change the results.
    unsetenv("DRIVE_C");
    unsetenv("DRIVE_D");
  }
  void TearDown() override {
    unsetenv("DRIVE_C");
    unsetenv("DRIVE_D");
  }
  TempDir dir_;
};

TEST_F(DosPathTest, RelativeNames) {
  struct Case {
    std::string dos_name;
    std::string path;
  };
  // Once a part is not found, it and the parts after it stay as typed: PCB\MISSING\pcboard.dat
  // becomes Pcb/MISSING/pcboard.dat. Doubled separators shrink to one, but . and .. stay in the
  // path.
  const Case cases[] = {
      {"USER.DAT", "USER.DAT"},
      {"user.dat", "USER.DAT"},
      {"PCB\\DOOR.SYS", "Pcb/door.sys"},
      {"PCB\\MAIN\\PCBOARD.DAT", "Pcb/Main/PcbOard.Dat"},
      {"pcb/main/pcboard.dat", "Pcb/Main/PcbOard.Dat"},
      {"PCB\\\\MAIN\\PCBOARD.DAT", "Pcb/Main/PcbOard.Dat"},
      {"Pcb/door.sys", "Pcb/door.sys"},
      {".\\PCB\\DOOR.SYS", "./Pcb/door.sys"},
      {"PCB\\MAIN\\..\\DOOR.SYS", "Pcb/Main/../door.sys"},
      {"PCB\\NEW.TXT", "Pcb/NEW.TXT"},
      {"NOFOLDER\\Sub\\New.Txt", "NOFOLDER/Sub/New.Txt"},
      {"PCB\\MISSING\\pcboard.dat", "Pcb/MISSING/pcboard.dat"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveDosPath(c.dos_name), c.path) << "case " << c.dos_name;
}

TEST_F(DosPathTest, AbsoluteNamesAndDrives) {
  const std::string root = dir_.Path();
  struct Case {
    const char* name;
    std::string drive_c;  // empty: not set
    std::string dos_name;
    std::string path;
  };
  // A mapped drive is replaced by its folder, even with no backslash after the colon. An unmapped
  // one is dropped, so D:PCB\DOOR.SYS becomes a relative path although C is set.
  const Case cases[] = {
      {"absolute", "", root + "/PCB/DOOR.SYS", root + "/Pcb/door.sys"},
      {"drive dropped", "", "C:" + root + "\\pcb\\main\\PCBOARD.DAT", root + "/Pcb/Main/PcbOard.Dat"},
      {"drive mapped", root, "C:\\PCB\\DOOR.SYS", root + "/Pcb/door.sys"},
      {"lower-case drive letter", root, "c:\\PCB\\DOOR.SYS", root + "/Pcb/door.sys"},
      {"drive folder with a slash", root + "/", "C:\\USER.DAT", root + "/USER.DAT"},
      {"drive-relative name", root, "C:USER.DAT", root + "/USER.DAT"},
      {"other drive unmapped", root, "D:PCB\\DOOR.SYS", "Pcb/door.sys"},
  };
  for (const Case& c : cases) {
    if (!c.drive_c.empty()) {
      setenv("DRIVE_C", c.drive_c.c_str(), 1);
    } else {
      unsetenv("DRIVE_C");
    }
    EXPECT_EQ(ResolveDosPath(c.dos_name), c.path) << "case " << c.name;
  }
}

TEST_F(DosPathTest, ExactSpellingWinsOverAnotherCase) {
  // Both spellings now stand side by side, which needs a case-sensitive file system.
  TempDir::Write("Pcb/DOOR.SYS", "y");
  EXPECT_EQ(ResolveDosPath("PCB\\DOOR.SYS"), "Pcb/DOOR.SYS");
  EXPECT_EQ(ResolveDosPath("PCB\\door.sys"), "Pcb/door.sys");
}

}  // namespace
}  // namespace knbox
