// A call from each drop-file format the door reads, left by "Q" (back to
// the BBS) and by "E" (log-off): the files written back byte for byte, the
// files that must stay as the BBS wrote them, and the exit code.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/files/record_file.h"
#include "services/number_text.h"
#include "tests/e2e/call.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

// Stands for the contents of an absent file on both the expected and the actual side, so "must not
// exist" is checked by the same string comparison as contents are.
const char* kMissing = "(no such file)";

// File names and their contents.
using Files = std::vector<std::pair<std::string, std::string>>;

// Puts all the files into one string, so a single comparison covers them and a mismatch shows
// under its file's name. Order counts: both sides must list the files alike.
std::string Joined(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += "== " + name + " ==\n" + bytes + "\n";
  return text;
}

std::string Lines(const std::vector<std::string>& lines) { return PlayDir::Lines(lines); }

std::string Minutes(int minutes) { return std::to_string(minutes); }

// The clock's "hh:mm" a few minutes after the calls start at 10:00.
std::string TimeAfter(int elapsed) { return "10:0" + std::to_string(elapsed); }

// Day numbers of USERS.SYS (days since 1900, low 16 bits): the user file's
// expiry 251231, in 2025 and not 1925, and the day of the calls, 12-22-2026.
constexpr int16_t kExpiryDay = -19515;
// Read as unsigned 16 bits this is 65536 - 19159 = 46377, 356 days after the expiry's 46021, just
// as 12-22-2026 is 356 days after 12-31-2025.
constexpr int16_t kCallDay = -19159;

// The four caller-log records of a log-off on node 3.
std::string CallerLog(int elapsed) {
  std::string log;
  for (const std::string& text :
       {std::string("      Logged off from (KNUCKLEBOX)"), "      Minutes Used:" + NumberText(30 + elapsed),
        "12-22-26 (" + TimeAfter(elapsed) + ") (3) JOHN DOE Off Normally", std::string(62, '*')}) {
    std::string record = text;
    // Records have a fixed length: blanks fill the text to 62 characters, and with CR LF each
    // takes 64 bytes, 256 for the four. A longer text would be cut here.
    record.resize(62, ' ');
    log += record + "\r\n";
  }
  return log;
}

// PCBOARD.SYS after the call: on return the minutes used and left stored
// into the record as read; after a log-off the four flags, the sysop-next
// byte and blanks.
std::string PcboardSysBack(int elapsed, bool logoff) {
  // Four flags of two characters, one blank for the sysop-next byte and 119 blanks make 128 bytes.
  // Nothing of the record as read survives a log-off.
  if (logoff) return "-1 0-1 0 " + std::string(119, ' ');
  std::string sys = PcboardSysBytes();
  // With two minutes elapsed the record holds 32 used and 58 left; the other bytes must match what
  // the BBS wrote.
  PutInt16(sys, 54, static_cast<int16_t>(30 + elapsed));
  PutInt16(sys, 109, static_cast<int16_t>(60 - elapsed));
  return sys;
}

// USERS.SYS after the call: the updated mark, the time of the call's end,
// the minutes used today (20 before the call) and the user file's expiry;
// after a log-off also the day of the call.
std::string UsersSysBack(int16_t version, int elapsed, bool logoff) {
  // Must start from the same version and padding that the set-up writes, or bytes the door leaves
  // alone would differ.
  std::string users = UsersSysBytes(version, Padding::kNuls);
  PutByte(users, 39, 1);
  // "10:03" and a blank fill the six characters. TimeAfter appends the minutes to "10:0", so it
  // holds for 0 to 9 elapsed minutes only.
  PutText(users, 134, 6, TimeAfter(elapsed) + " ");
  // "Q" leaves the count at 20. "E" adds the session's 30 + elapsed, so two minutes give 20 + 32 =
  // 52.
  PutInt16(users, 220, static_cast<int16_t>(20 + (logoff ? 30 + elapsed : 0)));
  PutInt16(users, 222, kExpiryDay);
  if (logoff) PutInt16(users, 132, kCallDay);
  return users;
}

// The user file after a USERS.SYS call: the caller's record takes the
// account USERS.SYS gives.
std::string UserFileBackFromUsersSys() {
  // The caller is the second of three records; the neighbours are rebuilt as they were, so a write
  // at the wrong record shows. No elapsed time enters, and the result is the same after "Q" and
  // "E".
  std::string user = UserRecordBytes(2);
  PutByte(user, 107, 110);
  PutInt16(user, 108, 58);
  PutByte(user, 110, 24);
  PutInt16(user, 111, 11);
  PutInt16(user, 113, 21);
  PutText(user, 123, 30, "Plays dice");
  return UserRecordBytes(1) + user + UserRecordBytes(3);
}

// One row of the test table. A file the door might touch is checked only if expected lists it.
struct Format {
  const char* name;
  std::string drop_file;                  // in the play directory; configuration line 1
  std::vector<std::string> config_lines;  // lines 5 and 6, read for GTUSER.BBS only
  std::function<void(const PlayDir&)> set_up;
  // What the files hold after the call, by the minutes elapsed and the way out.
  std::function<Files(int elapsed, bool logoff)> expected;
  // For "E" only; after "Q" the test expects 0 whatever the format.
  int logoff_exit;
};

// gtest finds this by argument lookup and prints the name in failures instead of the struct's raw
// bytes.
void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

std::vector<Format> Formats() {
  std::vector<Format> formats;
  formats.push_back({"DOOR.SYS",
                     "DOOR.SYS",
                     {},
                     [](const PlayDir& dir) { dir.Write("DOOR.SYS", Lines(DoorSysLines())); },
                     [](int e, bool) {
                       std::vector<std::string> lines = DoorSysLines();
                       // The door rewrites the date "01/15/95" with dashes, on either way out.
                       lines[16] = "01-15-95";
                       lines[18] = Minutes(60 - e);
                       return Files{{"DOOR.SYS", Lines(lines)}};
                     },
                     62});
  formats.push_back({"DORINFO1.DEF",
                     "DORINFO1.DEF",
                     {},
                     [](const PlayDir& dir) { dir.Write("DORINFO1.DEF", Lines(DorInfoLines())); },
                     [](int e, bool) {
                       std::vector<std::string> lines = DorInfoLines();
                       // Both numbers come back with a leading blank, such as " 58" after two
                       // minutes.
                       lines[10] = " 100";
                       lines[11] = " " + Minutes(60 - e);
                       return Files{{"DORINFO1.DEF", Lines(lines)}};
                     },
                     62});
  formats.push_back({"CALLINFO.BBS",
                     "CALLINFO.BBS",
                     {},
                     [](const PlayDir& dir) { dir.Write("CALLINFO.BBS", Lines(CallInfoLines())); },
                     [](int e, bool) {
                       std::vector<std::string> lines = CallInfoLines();
                       lines[4] = Minutes(60 - e);
                       lines[8] = Minutes(30 + e);
                       return Files{{"CALLINFO.BBS", Lines(lines)}};
                     },
                     1});
  formats.push_back({"SFDOORS.DAT",
                     "SFDOORS.DAT",
                     {},
                     [](const PlayDir& dir) { dir.Write("SFDOORS.DAT", Lines(SfDoorsLines())); },
                     [](int e, bool) {
                       std::vector<std::string> lines = SfDoorsLines();
                       lines[6] = Minutes(60 - e);
                       return Files{{"SFDOORS.DAT", Lines(lines)}};
                     },
                     62});
  formats.push_back({"TRIBBS.SYS",
                     "TRIBBS.SYS",
                     {},
                     [](const PlayDir& dir) { dir.Write("TRIBBS.SYS", Lines(TriBbsLines())); },
                     [](int e, bool) {
                       std::vector<std::string> lines = TriBbsLines();
                       lines[6] = Minutes(60 - e);
                       return Files{{"TRIBBS.SYS", Lines(lines)}};
                     },
                     62});
  formats.push_back({"USERINFO.DAT with its DOOR.SYS",
                     "USERINFO.DAT",
                     {},
                     [](const PlayDir& dir) {
                       dir.Write("DOOR.SYS", Lines(DoorSysLines()));
                       dir.Write("USERINFO.DAT", Lines(UserInfoLines()));
                     },
                     [](int e, bool logoff) {
                       std::vector<std::string> lines = UserInfoLines();
                       // The count starts from USERINFO.DAT's 45 minutes, not the 60 in the
                       // DOOR.SYS beside it.
                       lines[7] = Minutes(45 - e);
                       if (logoff) lines[15] = "Y";
                       // DOOR.SYS must keep even its slashed date, unlike in a call that uses it
                       // as the drop file.
                       return Files{{"USERINFO.DAT", Lines(lines)}, {"DOOR.SYS", Lines(DoorSysLines())}};
                     },
                     1});
  formats.push_back({"GTUSER.BBS",
                     "GTUSER.BBS",
                     {"2", "3"},
                     [](const PlayDir& dir) { dir.Write("GTUSER.BBS", GtUserLine() + "\r\n"); },
                     [](int, bool) {
                       // Neither the minutes nor the way out matters: the file must stay as
                       // written.
                       return Files{{"GTUSER.BBS", GtUserLine() + "\r\n"}};
                     },
                     62});
  formats.push_back({"PCBOARD.SYS with PCBOARD.DAT and the user file",
                     "PCBOARD.SYS",
                     {},
                     [](const PlayDir& dir) {
                       dir.Write("PCBOARD.SYS", PcboardSysBytes());
                       // Full paths keep the user file and the caller log inside the play
                       // directory, where the test can read them. The log given as CALLER is
                       // looked for as CALLER3.
                       dir.Write("PCBOARD.DAT", Lines(PcboardDatLines(dir.File("USERS"), dir.File("CALLER"))));
                       dir.Write("USERS", UserFileBytes());
                     },
                     [](int e, bool logoff) {
                       return Files{{"PCBOARD.SYS", PcboardSysBack(e, logoff)},
                                    {"USERS", UserFileBytes()},
                                    {"CALLER3", logoff ? CallerLog(e) : kMissing}};
                     },
                     62});
  // The two versions lie on either side of 1500, where the record grows from 258 to 285 bytes.
  for (int16_t version : {int16_t{1499}, int16_t{1500}}) {
    formats.push_back({version < 1500 ? "USERS.SYS of 258 bytes" : "USERS.SYS of 285 bytes",
                       "USERS.SYS",
                       {},
                       [version](const PlayDir& dir) {
                         // Captured by value, because this runs long after the loop variable is
                         // gone.
                         dir.Write("USERS.SYS", UsersSysBytes(version, Padding::kNuls));
                         dir.Write("PCBOARD.SYS", PcboardSysBytes());
                         dir.Write("PCBOARD.DAT", Lines(PcboardDatLines(dir.File("USERS"), dir.File("CALLER"))));
                         dir.Write("USERS", UserFileBytes());
                       },
                       [version](int e, bool logoff) {
                         return Files{{"USERS.SYS", UsersSysBack(version, e, logoff)},
                                      {"PCBOARD.SYS", PcboardSysBack(e, logoff)},
                                      {"USERS", UserFileBackFromUsersSys()},
                                      {"CALLER3", logoff ? CallerLog(e) : kMissing}};
                       },
                       62});
  }
  return formats;
}

class DropFileCall : public ::testing::TestWithParam<Format> {};

TEST_P(DropFileCall, QuitAndLogOffWriteBackAsTheBbsExpects) {
  const Format& f = GetParam();
  // Each way out gets its own directory and call, so nothing written after "Q" can reach the "E"
  // run. A failed ASSERT ends the test, skipping what remains.
  for (const bool logoff : {false, true}) {
    const std::string way = logoff ? "after E" : "after Q";
    PlayDir dir;
    dir.AddBundledScreens();
    f.set_up(dir);
    std::vector<std::string> items = f.config_lines;
    for (const char* item : {"0", "N", "10", "1000", "N", "NONE"}) items.push_back(item);
    dir.WriteConfig("door.cfg", dir.File(f.drop_file), items);
    CallOptions options;
    options.args = {"door.cfg"};
    // At ten times normal speed a minute passes in six real seconds, so the elapsed minutes vary
    // from run to run.
    options.faketime = "@2026-12-22 10:00:00 x10";
    Call call(dir, options);
    ASSERT_TRUE(call.EnterGame()) << way << "\n" << call.Received();
    call.Send(logoff ? "E" : "Q");
    for (int pause = 0; pause < 3; ++pause) {
      ASSERT_TRUE(call.WaitFor(") to Continue")) << way;
      call.Send("\r");
    }
    // Waiting for the exit comes before any file is read, as the door writes them on its way out.
    EXPECT_EQ(call.Wait(), logoff ? f.logoff_exit : 0) << way;
    EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << way << ": " << dir.Read("PORTICO.ERR");
    Files left;
    // Only the names are used here, and they do not depend on the minutes, so 0 will do.
    for (const auto& [name, bytes] : f.expected(0, logoff)) {
      left.push_back({name, dir.Exists(name) ? dir.Read(name) : kMissing});
    }
    const std::string actual = Joined(left);
    // One value of e is applied to all the files together, so they have to agree on the minute:
    // USERS.SYS ending at 10:02 goes with 58 minutes left in PCBOARD.SYS.
    EXPECT_EQ(actual, ExpectedForElapsed(actual, call.FakeMinutesAtMost(),
                                         [&](int e) { return Joined(f.expected(e, logoff)); }))
        << way;
  }
}

// gtest accepts only letters, digits and underscores in these names, so "DOOR.SYS" becomes
// "DOOR_SYS". Names must stay distinct after the replacement.
INSTANTIATE_TEST_SUITE_P(Formats, DropFileCall, ::testing::ValuesIn(Formats()), [](const auto& info) {
  std::string name;
  for (char ch : std::string(info.param.name)) {
    // The cast is needed because isalnum is undefined for negative char values.
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
});

}  // namespace
}  // namespace knbox::e2e
