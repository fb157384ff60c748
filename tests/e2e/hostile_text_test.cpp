// Names that carry terminal commands: a caller whose city and alias hold
// escape sequences, a sysop who typed some into the BBS name, game files
// edited or corrupted to hold them. Whatever reaches a caller's screen or a
// file the BBS shows to everybody holds blanks in their place; the drop file
// goes back to the BBS with the bytes it came with. A caller's own name
// with control bytes is refused: it would play the record of the name that
// shows the same (JOHN^ADOE as JOHN DOE).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/game_files.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

const char* kFast = "@2026-12-22 10:00:00 x10";
const char* kToday = "12-22-2026";

const std::string kName = "Eve Doe";
const std::string kListedName = kName;
const std::string kStoredName = "EVE DOE";
const std::string kShownFirstName = "Eve";
// Clear screen, colours, window titles (OSC ... BEL), the alternate screen,
// and what each becomes.
const std::string kCity = "Spring\x1b[31mfield";
const std::string kSysop = "Sam\x1b]2;x\x07Sysop";
const std::string kAlias = "\x1b[?1049hJohnny";
const std::string kBbs = "Evil\x1b[5mBBS\x1b]0;x\x07";
const std::string kShownBbs = "Evil [5mBBS ]0;x ";
// In the list file and the hall of fame as a sysop's editor left them.
const std::string kListEntry = "Mal\x1b[2JOry\x1b]2;t\x07";
const std::string kShownListEntry = "Mal [2JOry ]2;t ";
const std::string kFameName = "MAL\x1b[2JORY\x1b]2;t\x07";
const std::string kShownFameName = "MAL [2JORY ]2;t ";

// Bytes the door never sends of its own: the starts of OSC and DCS, the
// string terminator, BEL, SOH and DEL.
const char* const kForeignSequences[] = {"\x1b]", "\x1bP", "\x1b\\", "\x07", "\x01", "\x7f"};

std::vector<std::string> HostileDoorSys() {
  std::vector<std::string> lines = DoorSysLines();
  lines[9] = kName;
  lines[10] = kCity;
  lines[34] = kSysop;
  lines[35] = kAlias;
  return lines;
}

void SetUpNode(const PlayDir& dir, const std::string& fame_check, const std::string& user_dat) {
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(HostileDoorSys()));
  dir.Write("door.cfg",
            PlayDir::Lines({dir.File("DOOR.SYS"), kBbs, "Sam", "Sysop", "0", "N", "50", "1000", "N", "NONE"}));
  dir.Write("USER.DAT", user_dat);
  dir.Write("HOF.CHK", fame_check);
  dir.Write("HOF.DAT", FameRecord(10, 26, kFameName, 2000));
  dir.Write("JACKPOT.DAT", JackpotFile(1000));
  dir.Write("KNBOX.BUL", TopTenList({{2000, kListEntry}, {500, "Old Timer"}}));
}

CallOptions Options() {
  CallOptions o;
  o.args = {"door.cfg"};
  o.faketime = kFast;
  return o;
}

// Into the game and straight out with Q (back to the BBS) or E (logged off):
// the top ten is rewritten and shown, then the hall of fame, then the
// farewell.
void PlayAndLeave(Call& call, const std::string& key, int exit_code) {
  ASSERT_TRUE(call.EnterGame()) << call.Received();
  call.Send(key);
  ASSERT_TRUE(call.WaitFor("UPDATING HIGH SCORES..."));
  for (int pause = 0; pause < 3; ++pause) {
    ASSERT_TRUE(call.WaitFor(") to Continue"));
    call.Send("\r");
  }
  EXPECT_EQ(call.Wait(), exit_code);
}

// A screen file as the caller gets it: each line ended by a NUL and CR LF.
std::string AsShown(const std::string& file) {
  std::string shown;
  for (const std::string& line : LinesOfFile(file)) shown += line + '\0' + kCrLf;
  return shown;
}

void ExpectNothingForeignReceived(const Call& call) {
  for (const char* sequence : kForeignSequences) {
    EXPECT_EQ(call.Received().find(sequence), std::string::npos)
        << "sent " << ::testing::PrintToString(std::string(sequence));
  }
}

// The drop file's lines that hold the caller's texts go back as they came.
void ExpectDropFileTextsKept(const PlayDir& dir) {
  const std::vector<std::string> lines = LinesOfFile(dir.Read("DOOR.SYS"));
  ASSERT_GE(lines.size(), 36u);
  EXPECT_EQ(lines[9], kName);
  EXPECT_EQ(lines[10], kCity);
  EXPECT_EQ(lines[34], kSysop);
  EXPECT_EQ(lines[35], kAlias);
}

TEST(HostileText, NamesFromTheDropFileAndTheGameFilesReachNoScreenAsCommands) {
  PlayDir dir;
  const std::string old_timer = PlayerRecord("OLD TIMER", "12-21-2026", 0, 0, 1500);
  SetUpNode(dir, FameCheck(12, 26), old_timer);
  Call call(dir, Options());
  PlayAndLeave(call, "Q", 0);
  if (::testing::Test::HasFatalFailure()) return;

  const std::vector<Score> places = {{2000, kShownListEntry}, {1000, kListedName}, {500, "Old Timer"}};
  const std::string hhmm = UpdateTimeIn(dir.Read("KNBOX.BLT"), kToday, call.FakeMinutesAtMost());
  EXPECT_EQ(dir.Read("KNBOX.BUL"), TopTenList(places));
  EXPECT_EQ(dir.Read("KNBOX.BLT"), PlainBulletin(places, kToday, hhmm));
  EXPECT_EQ(dir.Read("KNBOXG.BLT"), AnsiBulletin(places, kToday, hhmm));
  EXPECT_EQ(dir.Read("USER.DAT"), old_timer + PlayerRecord(kStoredName, kToday, 49, 1000, 1000));

  // The caller's top-ten screen is the ANSI bulletin as written; the hall of
  // fame is headed by the BBS name and lists the edited record.
  const std::string& got = call.Received();
  EXPECT_NE(got.find(AsShown(AnsiBulletin(places, kToday, hhmm))), std::string::npos);
  EXPECT_NE(got.find(kShownBbs), std::string::npos);
  EXPECT_NE(got.find(" 10/26  " + kShownFameName + std::string(14, ' ') + " 2000"), std::string::npos);
  ExpectNothingForeignReceived(call);
  ExpectDropFileTextsKept(dir);
}

// A new month crowns the champion from USER.DAT: his edited name goes into
// the hall of fame, and to the caller, with blanks for its control bytes. The
// caller logs off and is thanked by his first name.
TEST(HostileText, AChampionsNameFromTheLedgerReachesTheHallOfFameAsPlainText) {
  PlayDir dir;
  SetUpNode(dir, FameCheck(11, 26), PlayerRecord(kFameName, "11-30-2026", 0, 3000, 3000));
  Call call(dir, Options());
  PlayAndLeave(call, "E", 62);
  if (::testing::Test::HasFatalFailure()) return;

  EXPECT_EQ(dir.Read("HOF.DAT"), FameRecord(10, 26, kFameName, 2000) + FameRecord(11, 26, kShownFameName, 3000));
  const std::string& got = call.Received();
  EXPECT_NE(got.find(" 10/26  " + kShownFameName + std::string(14, ' ') + " 2000"), std::string::npos);
  EXPECT_NE(got.find(" 11/26  " + kShownFameName + std::string(14, ' ') + " 3000"), std::string::npos);
  EXPECT_NE(got.find("Thanks for calling, " + kShownFirstName + "!"), std::string::npos);
  const std::string hhmm = UpdateTimeIn(dir.Read("KNBOX.BLT"), kToday, call.FakeMinutesAtMost());
  EXPECT_EQ(dir.Read("KNBOXG.BLT"), AnsiBulletin({{1000, kListedName}}, kToday, hhmm));
  ExpectNothingForeignReceived(call);
  ExpectDropFileTextsKept(dir);
}

// JOHN^ADOE shows as JOHN DOE everywhere, so he is never let play: not
// JOHN DOE's record, whose cash he is never shown, nor a record of his own
// that JOHN DOE would later meet.
TEST(HostileText, ANameWithControlBytesIsNoOtherPlayer) {
  const std::string john = PlayerRecord("JOHN DOE", kToday, 5, 4321, 5000);
  struct Case {
    const char* name;
    std::string user_dat;  // before the calls
  } cases[] = {{"JOHN DOE has played today", john}, {"nobody has played yet", ""}};
  for (const Case& c : cases) {
    PlayDir dir;
    dir.AddBundledScreens();
    std::vector<std::string> lines = DoorSysLines();
    lines[9] =
        "JOHN\x01"
        "DOE";
    const std::string door_sys = PlayDir::Lines(lines);
    dir.Write("DOOR.SYS", door_sys);
    dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
    if (!c.user_dat.empty()) dir.Write("USER.DAT", c.user_dat);
    Call broken(dir, Options());
    broken.AnswerProbe();
    EXPECT_EQ(broken.Wait(), 0) << "case " << c.name;
    EXPECT_EQ(broken.Received().find("4321"), std::string::npos) << "case " << c.name << ": JOHN DOE's cash shown";
    EXPECT_EQ(broken.Received().find("WELCOME BACK"), std::string::npos) << "case " << c.name;
    EXPECT_EQ(dir.Exists("USER.DAT") ? dir.Read("USER.DAT") : "", c.user_dat) << "case " << c.name;
    EXPECT_EQ(dir.Read("DOOR.SYS"), door_sys) << "case " << c.name << ": left as the BBS wrote it";
    EXPECT_NE(dir.Read("KNBOX.LOG")
                  .find("node 1: drop file " + dir.File("DOOR.SYS") +
                        ": names its caller with control bytes (\"JOHN DOE\", with blanks for "
                        "them here): no call is played under such a name (error 13)"),
              std::string::npos)
        << "case " << c.name << ": " << dir.Read("KNBOX.LOG");

    // JOHN DOE himself plays on with what he had, or as the new player he is.
    lines[9] = "JOHN DOE";
    dir.Write("DOOR.SYS", PlayDir::Lines(lines));
    Call real(dir, Options());
    ASSERT_TRUE(real.EnterGame()) << "case " << c.name;
    EXPECT_EQ(real.Received().find("WELCOME BACK") != std::string::npos, !c.user_dat.empty()) << "case " << c.name;
    real.HangUp();
    EXPECT_EQ(real.Wait(), 0) << "case " << c.name;
    const std::string user_dat = dir.Read("USER.DAT");
    ASSERT_EQ(user_dat.size(), 50u) << "case " << c.name << ": one player, JOHN DOE";
    EXPECT_EQ(user_dat.substr(0, 30), "JOHN DOE" + std::string(22, ' ')) << "case " << c.name;
    EXPECT_EQ(user_dat.substr(42, 4), c.user_dat.empty() ? std::string("\xe8\x03\0\0", 4) : john.substr(42, 4))
        << "case " << c.name << ": 1000 for a new player, else his own 4321";
  }
}

}  // namespace
}  // namespace knbox::e2e
