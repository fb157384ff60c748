// The caller's password, which every drop file that has one carries, goes
// back into that drop file and nowhere else: not to the caller's screen, not
// to the sysop's, not into any other file the door writes, over a whole call
// and over a call that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tests/e2e/fault_support.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

using namespace fault;

// Capitals and digits only, because HoldsSecret upper-cases what it searches: a lower-case letter
// here could never be found and every check would pass.
constexpr const char* kSecret = "QX7VZ9K";

// The lambda takes unsigned char because toupper is undefined for negative values, which bytes
// from 0x80 up in binary files and screen output would be as a signed char.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Ignores case, so a copy the door has lower-cased or capitalised still counts as a leak.
bool HoldsSecret(const std::string& bytes) { return Upper(bytes).find(kSecret) != std::string::npos; }

// password_line counts from 1 and must lie within the list: 14 replaces lines[13]. The list is
// taken by value, so the caller's own lines stay as they were.
std::vector<std::string> WithSecret(std::vector<std::string> lines, size_t password_line) {
  lines[password_line - 1] = kSecret;
  return lines;
}

// drop_file is the name the configuration gives the door and the file checked for the write-back.
// It need not be the file that holds the password: see WriteUserInfo.
struct SecretFormat {
  const char* name;
  const char* drop_file;
  // Writes the drop file (and what it needs beside it) into the directory.
  void (*write)(const PlayDir&);
};

void WriteDoorSys(const PlayDir& dir) { dir.Write("DOOR.SYS", PlayDir::Lines(WithSecret(DoorSysLines(), 14))); }

// The password is the seventh line. Fillers such as L10 and L24 carry their own line number, which
// makes the places easy to count when a line is changed.
void WriteCallInfo(const PlayDir& dir) {
  const std::vector<std::string> lines = {"JOHN DOE",
                                          "3",
                                          "SPRINGFIELD, IL",
                                          "100",
                                          "60",
                                          "COLOR",
                                          kSecret,
                                          "42",
                                          "5",
                                          "L10",
                                          "14:25 1/15/95",
                                          "1,2",
                                          "2",
                                          "1000",
                                          "150",
                                          "77",
                                          "217-555-1212",
                                          "01/15/95",
                                          "Y",
                                          "Z",
                                          "01/14/95",
                                          "57",
                                          "23",
                                          "L24",
                                          "10",
                                          "20",
                                          "L27",
                                          "REMOTE",
                                          "COM2",
                                          "05/12/61",
                                          "9600",
                                          "L32",
                                          "MNP/V42",
                                          "L34",
                                          "3",
                                          "L36"};
  dir.Write("CALLINFO.BBS", PlayDir::Lines(lines));
}

void WriteSfDoors(const PlayDir& dir) {
  const std::vector<std::string> lines = {
      "42",  "JOHN DOE", kSecret, "JOHN",  "9600", "2",   "60",  "3000", "L9",           "TRUE",           "100",
      "10",  "20",       "90",    "36000", "5",    "L17", "L18", "L19",  "L20",          "TRUE",           "L22",
      "L23", "3",        "8",     "2",     "1000", "150", "500", "1200", "217-555-1212", "SPRINGFIELD, IL"};
  dir.Write("SFDOORS.DAT", PlayDir::Lines(lines));
}

void WriteTriBbs(const PlayDir& dir) {
  const std::vector<std::string> lines = {
      "42",       "JOHN DOE", kSecret, "100",  "Y",     "Y",   "60", "217-555-1212", "SPRINGFIELD, IL",
      "05/12/61", "3",        "2",     "9600", "19200", "L15", "Y",  "THE DICE PIT", "JOE SYSOP"};
  dir.Write("TRIBBS.SYS", PlayDir::Lines(lines));
}

// The password goes in at the same place where WriteUsersSys puts its decoy.
std::string PcboardSysWithSecret() {
  std::string sys = testing::PcboardSysBytes();
  PutText(sys, 40, 12, kSecret);
  return sys;
}

// The user file must be written under the name handed to PcboardDatLines, here USERS. Of the three
// files only PCBOARD.SYS is given the secret.
void WritePcboardSys(const PlayDir& dir) {
  dir.Write("PCBOARD.SYS", PcboardSysWithSecret());
  dir.Write("PCBOARD.DAT", PlayDir::Lines(testing::PcboardDatLines("USERS", "CALLER")));
  dir.Write("USERS", testing::UserFileBytes());
}

// PCBOARD.SYS gets a different password, so the secret starts out in USERS.SYS alone and a copy
// carried over into PCBOARD.SYS shows up as a new file in the list.
void WriteUsersSys(const PlayDir& dir) {
  std::string sys = testing::PcboardSysBytes();
  PutText(sys, 40, 12, "PCBPASS");
  dir.Write("PCBOARD.SYS", sys);
  std::string users = testing::UsersSysBytes(1500);
  PutText(users, 91, 13, kSecret);
  dir.Write("USERS.SYS", users);
}

// USERINFO.DAT itself holds no password; the secret sits in the DOOR.SYS beside it. It must stay
// there and not turn up in USERINFO.DAT when that is written back.
void WriteUserInfo(const PlayDir& dir) {
  WriteDoorSys(dir);
  dir.Write("USERINFO.DAT", PlayDir::Lines({"JOHN DOE", "9600", "L3", "Y", "Y", "14:25", "L7", "45", "L9", "11", "-12",
                                            "L12", "13", "L14", "JD", "N", "170000", "-180000", "01/14/95"}));
}

const SecretFormat kFormats[] = {
    {"DOOR.SYS", "DOOR.SYS", WriteDoorSys},          {"CALLINFO.BBS", "CALLINFO.BBS", WriteCallInfo},
    {"SFDOORS.DAT", "SFDOORS.DAT", WriteSfDoors},    {"TRIBBS.SYS", "TRIBBS.SYS", WriteTriBbs},
    {"PCBOARD.SYS", "PCBOARD.SYS", WritePcboardSys}, {"USERS.SYS", "USERS.SYS", WriteUsersSys},
    {"USERINFO.DAT", "USERINFO.DAT", WriteUserInfo},
};

// The files of the directory that hold the secret.
std::vector<std::string> FilesWithSecret(const PlayDir& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    // Read gets a path relative to the play directory, so files in subdirectories are searched
    // too. The directory that stands in for USER.DAT in the failing course is skipped here.
    if (entry.is_regular_file() && HoldsSecret(dir.Read(entry.path().lexically_relative(dir.Path()).string()))) {
      found.push_back(entry.path().filename().string());
    }
  }
  // Directory order is unspecified, and the lists from before and after the call are compared
  // element by element.
  std::sort(found.begin(), found.end());
  return found;
}

struct Course {
  const char* name;
  bool fails;  // USER.DAT is a directory: the ledger fails and the error trap reports it
};

TEST(CallerPassword, StaysInItsDropFileOverAWholeCallAndAFailingOne) {
  const Course courses[] = {{"whole call", false}, {"failing call", true}};
  for (const SecretFormat& format : kFormats) {
    for (const Course& course : courses) {
      const std::string label = std::string(format.name) + ", " + course.name;
      PlayDir dir;
      PrepareCall(dir);
      // PrepareCall leaves a DOOR.SYS without the secret. It has to go before format.write, which
      // for two of the formats writes a new one.
      std::filesystem::remove(dir.File("DOOR.SYS"));
      format.write(dir);
      // Without this the file just written would pass WrittenBack even if the door never touched
      // it.
      Age(dir, format.drop_file);
      // Replaces the door.cfg from PrepareCall, which names DOOR.SYS.
      dir.WriteConfig("door.cfg", format.drop_file, {"0", "N", "10", "1000", "N", "NONE"});
      if (course.fails) std::filesystem::create_directory(dir.File("USER.DAT"));
      // Taken before the door starts, since the file differs by format. Comparing for equality
      // afterwards catches a file that gained the password as well as one that lost it.
      const std::vector<std::string> before = FilesWithSecret(dir);

      Call call(dir, FaultCall());
      if (course.fails) {
        // PlayTo is no use here: the ledger fails after this Enter, so the command prompt is not
        // expected.
        ASSERT_TRUE(call.AnswerProbe()) << label;
        ASSERT_TRUE(call.WaitFor("Press ")) << label;
        call.Send("\r");
        EXPECT_TRUE(call.WaitConsole("Aborting")) << label;
      } else {
        std::string why;
        ASSERT_TRUE(PlayTo(call, "rolled", why)) << label << ": " << why << "\n" << call.Received();
        // A round has been played by now, so quitting takes the call through its saving and its
        // closing screens.
        call.Send("Q");
        // Enter at every pause until the door ends.
        while (call.Running() && call.WaitFor("ENTER")) call.Send("\r");
      }
      // Both courses must exit 0. Waiting first also means the door has finished with its files
      // before they are searched.
      EXPECT_EQ(call.Wait(), 0) << label;
      EXPECT_EQ(FilesWithSecret(dir), before) << label;
      EXPECT_FALSE(HoldsSecret(call.Received())) << label << ": sent to the caller";
      EXPECT_FALSE(HoldsSecret(call.ConsoleOutput())) << label << ": shown to the sysop";
      if (course.fails) {
        // Shows that the error report was really written, so the search above covered it.
        EXPECT_TRUE(dir.Exists("PORTICO.ERR")) << label;
      } else {
        EXPECT_TRUE(WrittenBack(dir, format.drop_file)) << label;
      }
    }
  }
}

}  // namespace
}  // namespace knbox::e2e
