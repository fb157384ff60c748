// The play directory fails under the door: the disk fills up while the door
// writes one of its files, or a file or the whole directory is read-only.
// Each call runs in a private mount namespace on a small tmpfs (root only).
// The door shows and logs the error table's code where it still can, ends
// with exit code 0, and leaves no file that the BBS or the next caller reads
// torn: each is either as it was or whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "services/files/record_file.h"
#include "tests/e2e/fault_support.h"

namespace knbox::e2e {
namespace {

using namespace fault;
namespace fs = std::filesystem;

// Runs the door on a tmpfs over disk/, filled with stage/; afterwards what
// the tmpfs held is copied to out/. FAULT_READ_ONLY names files made
// read-only; FAULT_MODE "full" fills the disk, "ro" makes it read-only.
constexpr const char* kNamespaceScript = R"(
play=$PWD
mount -t tmpfs -o size=512k tmpfs "$play/disk" || exit 120
cp -a "$play/stage/." "$play/disk/" || exit 121
cd "$play/disk" || exit 122
for f in $FAULT_READ_ONLY; do
  mount --bind "$f" "$f" && mount -o remount,bind,ro "$f" || exit 123
done
case "$FAULT_MODE" in
  full) cat /dev/zero >.filler 2>/dev/null ;;
  ro) mount -o remount,ro "$play/disk" || exit 124 ;;
esac
"$0" "$@"
rc=$?
rm -f .filler
if [ -n "$FAULT_AGAIN" ]; then
  cp -a . "$play/first/"
  "$0" "$@"
  rc=$?
fi
cp -a . "$play/out/"
exit $rc
)";

// The door these calls run: the harness's choice (KNBOX_BINARY), else the
// one built here.
const char* DoorBinary() {
  const char* chosen = std::getenv("KNBOX_BINARY");
  return chosen ? chosen : KNBOX_BINARY_PATH;
}

const std::string kOldLog = "Portico: ERROR #  53  in Line 0  ON 12-01-2026 AT 09:00:00\r\n";

std::string TenPlaces() {
  std::string list = "KNBOX.BLT\r\n";
  for (int i = 0; i < 10; ++i) list += "0,NO NAME\r\n";
  return list;
}

std::string HofCheck() {
  // Months as single-precision reals: December 26.
  std::string chk(256, '\0');
  const float month = 12, year = 26;
  std::memcpy(chk.data(), &month, 4);
  std::memcpy(chk.data() + 128, &year, 4);
  return chk;
}

std::string TodaysRecord() {
  std::string r(50, ' ');
  r.replace(0, 8, "JOHN DOE");
  r.replace(30, 10, kToday);
  const int16_t games = 7;
  std::memcpy(r.data() + 40, &games, 2);
  r.replace(42, 4, Int32Bytes(800));
  r.replace(46, 4, Int32Bytes(1200));
  return r;
}

enum class Until { kAfterIntro, kQuit, kHangUpAtCommand };

struct DiskCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // staged beside the drop file
  std::string mode;                                        // "full", "ro" or ""
  std::string read_only;                                   // files made read-only
  Until until;
  const char* text;                    // shown to the sysop
  int code;                            // logged, 0: the log cannot be written
  std::vector<std::string> unchanged;  // staged files that must be left as they were
};

class DiskFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mount namespaces need root";
  }
};

std::vector<DiskCase> Cases() {
  const std::pair<std::string, std::string> hof{"HOF.CHK", HofCheck()}, log{"PORTICO.ERR", kOldLog},
      jackpot{"JACKPOT.DAT", Int32Bytes(kSeedJackpot)}, player{"USER.DAT", TodaysRecord()},
      list{"KNBOX.BUL", TenPlaces()}, plain{"KNBOX.BLT", "old plain bulletin\r\n"},
      ansi{"KNBOXG.BLT", "old ANSI bulletin\r\n"};
  return {
      {"disk full: USER.DAT gets the caller's record",
       {hof, log, jackpot},
       "full",
       "",
       Until::kAfterIntro,
       "Disk Full",
       61,
       {"JACKPOT.DAT", "DOOR.SYS"}},
      {"disk full: JACKPOT.DAT is created",
       {hof, log, player},
       "full",
       "",
       Until::kAfterIntro,
       "Disk Full",
       61,
       {"USER.DAT", "DOOR.SYS"}},
      {"disk full: the top-ten files",
       {hof, log, player, jackpot, list, plain, ansi},
       "full",
       "",
       Until::kQuit,
       "Disk Full",
       61,
       {"KNBOX.BUL", "KNBOX.BLT", "KNBOXG.BLT", "DOOR.SYS"}},
      {"disk full: the drop file is written back",
       {hof, log, player, jackpot},
       "full",
       "",
       Until::kHangUpAtCommand,
       "Disk Full",
       61,
       {"DOOR.SYS", "USER.DAT", "JACKPOT.DAT"}},
      {"disk full: PORTICO.ERR cannot grow",
       {hof, jackpot},
       "full",
       "",
       Until::kAfterIntro,
       "Disk Full",
       0,
       {"JACKPOT.DAT", "DOOR.SYS"}},
      {"read-only directory",
       {jackpot},
       "ro",
       "",
       Until::kAfterIntro,
       "Path/File access error",
       0,
       {"JACKPOT.DAT", "DOOR.SYS"}},
      {"read-only USER.DAT",
       {hof, log, player, jackpot},
       "",
       "USER.DAT",
       Until::kAfterIntro,
       "Path/File access error",
       75,
       {"USER.DAT", "DOOR.SYS"}},
      {"read-only JACKPOT.DAT",
       {hof, log, player, jackpot},
       "",
       "JACKPOT.DAT",
       Until::kAfterIntro,
       "Path/File access error",
       75,
       {"JACKPOT.DAT", "DOOR.SYS"}},
      {"read-only drop file",
       {hof, log, player, jackpot},
       "",
       "DOOR.SYS",
       Until::kHangUpAtCommand,
       "Path/File access error",
       75,
       {"DOOR.SYS", "USER.DAT", "JACKPOT.DAT"}},
      {"read-only top-ten list",
       {hof, log, player, jackpot, list, plain, ansi},
       "",
       "KNBOX.BUL",
       Until::kQuit,
       "Path/File access error",
       75,
       {"KNBOX.BUL", "DOOR.SYS"}},
      {"read-only PORTICO.ERR after a failure",
       {hof, log, player, jackpot},
       "",
       "USER.DAT PORTICO.ERR",
       Until::kAfterIntro,
       "Path/File access error",
       0,
       {"USER.DAT", "PORTICO.ERR", "DOOR.SYS"}},
  };
}

TEST_F(DiskFault, ShownLoggedAndNothingTorn) {
  for (const DiskCase& c : Cases()) {
    PlayDir dir;
    for (const char* sub : {"stage", "disk", "out"}) fs::create_directory(dir.File(sub));
    const std::string stage = dir.File("stage") + "/";
    auto stage_file = [&](const std::string& name, std::string_view bytes) {
      std::ofstream(stage + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    dir.AddBundledScreens();
    for (const char* name : {"INTRO.SCR", "INSTRUCT.REG", "PAYOFF.SCR"}) {
      fs::rename(dir.File(name), stage + name);
    }
    stage_file("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
    stage_file("door.cfg",
               PlayDir::Lines({"DOOR.SYS", "Test BBS", "Sam", "Sysop", "0", "N", "10", "1000", "N", "NONE"}));
    for (const auto& [name, bytes] : c.files) stage_file(name, bytes);

    CallOptions options;
    options.binary = "/usr/bin/unshare";
    options.args = {"-m", "sh", "-c", kNamespaceScript, DoorBinary(), "door.cfg"};
    options.faketime = kFast;
    options.env["FAULT_MODE"] = c.mode;
    options.env["FAULT_READ_ONLY"] = c.read_only;
    Call call(dir, options);
    ASSERT_TRUE(call.AnswerProbe()) << c.name << ": " << call.Received();
    ASSERT_TRUE(call.WaitFor("Press ")) << c.name;
    call.Send("\r");
    if (c.until != Until::kAfterIntro) {
      ASSERT_TRUE(call.WaitFor("Enter Command ")) << c.name << ": " << call.SinceMark();
      if (c.until == Until::kQuit) {
        call.Send("Q");
      } else {
        call.HangUp();
      }
    }
    EXPECT_TRUE(call.WaitConsole(c.text)) << c.name;
    EXPECT_EQ(call.Wait(), 0) << c.name;

    const std::string out = dir.File("out") + "/";
    auto read_out = [&](const std::string& name) {
      std::ifstream in(out + name, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto staged = [&](const std::string& name) {
      std::ifstream in(stage + name, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const std::string& name : c.unchanged) EXPECT_EQ(read_out(name), staged(name)) << c.name << ": " << name;
    const std::string log = read_out("PORTICO.ERR");
    if (c.code) {
      const std::string line = "Portico: ERROR #  " + std::to_string(c.code) + "  in Line 0  ON 12-22-2026 AT ";
      EXPECT_EQ(log.substr(0, kOldLog.size()), kOldLog) << c.name;
      EXPECT_EQ(log.substr(kOldLog.size(), line.size()), line) << c.name << ": " << log;
      EXPECT_EQ(log.size(), kOldLog.size() + line.size() + 8 + 2) << c.name << ": " << log;
    } else {
      EXPECT_TRUE(log.empty() || log == kOldLog) << c.name << ": " << log;
    }
    // Whole records only, and no half-written file left under another name
    // (USER.IDX is the door's own index, whatever state it is in).
    EXPECT_EQ(read_out("USER.DAT").size() % 50, 0u) << c.name;
    std::set<std::string> expected = {"INTRO.SCR",   "INSTRUCT.REG", "PAYOFF.SCR",  "DOOR.SYS",  "door.cfg",
                                      "PORTICO.ERR", "USER.DAT",     "JACKPOT.DAT", "HOF.CHK",   "HOF.DAT",
                                      "KNBOX.BUL",   "KNBOX.BLT",    "KNBOXG.BLT",  "KNBOX.LOG", "USER.IDX"};
    for (const auto& entry : fs::directory_iterator(out)) {
      EXPECT_TRUE(expected.count(entry.path().filename().string()))
          << c.name << ": left behind " << entry.path().filename();
    }
  }
}

// Lines of a text file, each with its line end; a last line without one
// is the rest of the file.
std::vector<std::string> LinesEndingIn(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t found = text.find(end, at);
    const size_t stop = found == std::string::npos ? text.size() : found + end.size();
    lines.push_back(text.substr(at, stop - at));
    at = stop;
  }
  return lines;
}

// The disk fills up in the middle of a write of each kind: a new player's
// record, the call log's line and the error log's line each find room for
// a part only (the last page of their file). Each file keeps whole records
// and whole lines, the failure names USER.DAT, and once there is room
// again the next new player is filed.
TEST_F(DiskFault, AWriteTheDiskCutsShortIsTakenBack) {
  PlayDir dir;
  for (const char* sub : {"stage", "disk", "first", "out"}) fs::create_directory(dir.File(sub));
  const std::string stage = dir.File("stage") + "/";
  auto stage_file = [&](const std::string& name, std::string_view bytes) {
    std::ofstream(stage + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  auto read = [&](const std::string& sub, const std::string& name) {
    std::ifstream in(dir.File(sub) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  dir.AddBundledScreens();
  for (const char* name : {"INTRO.SCR", "INSTRUCT.REG", "PAYOFF.SCR"}) fs::rename(dir.File(name), stage + name);
  stage_file("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  stage_file("door.cfg", PlayDir::Lines({"DOOR.SYS", "Test BBS", "Sam", "Sysop", "0", "N", "10", "1000", "N", "NONE"}));
  stage_file("HOF.CHK", HofCheck());
  stage_file("JACKPOT.DAT", Int32Bytes(kSeedJackpot));
  // 81 records: 4,050 bytes, 46 to spare in the last 4 KiB page.
  std::string players;
  for (int i = 1; i <= 81; ++i) {
    std::string r = TodaysRecord();
    r.replace(0, 30, ("PLAYER " + std::to_string(i)).append(30, ' ').substr(0, 30));
    players += r;
  }
  stage_file("USER.DAT", players);
  // 68 lines of 60 bytes, 16 to spare; a log with 10 to spare.
  std::string errors;
  for (int i = 0; i < 68; ++i) errors += kOldLog;
  stage_file("PORTICO.ERR", errors);
  const std::string log = std::string(4085, '-') + "\n";
  stage_file("KNBOX.LOG", log);

  CallOptions options;
  options.binary = "/usr/bin/unshare";
  options.args = {"-m", "sh", "-c", kNamespaceScript, DoorBinary(), "door.cfg"};
  options.faketime = kFast;
  options.env["FAULT_MODE"] = "full";
  options.env["FAULT_AGAIN"] = "1";
  options.stderr_to = CallOptions::Stderr::kFile;
  Call call(dir, options);
  ASSERT_TRUE(call.AnswerProbe()) << call.Received();
  ASSERT_TRUE(call.WaitFor("Press "));
  call.Send("\r");
  EXPECT_TRUE(call.WaitConsole("Disk Full"));
  // The same caller again, on a disk with room.
  ASSERT_TRUE(call.AnswerProbe()) << call.SinceMark();
  ASSERT_TRUE(call.WaitFor("Press "));
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor("Enter Command ")) << call.SinceMark();
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);

  EXPECT_EQ(read("first", "USER.DAT"), players);
  EXPECT_EQ(read("first", "PORTICO.ERR"), errors);
  EXPECT_EQ(read("first", "KNBOX.LOG"), log);
  EXPECT_NE(call.Stderr().find("USER.DAT: disk full (error 61)"), std::string::npos) << call.Stderr();
  std::string filed = TodaysRecord();
  PutInt16(filed, 40, 10);
  PutInt32(filed, 42, 1000);
  PutInt32(filed, 46, 1000);
  EXPECT_EQ(read("out", "USER.DAT"), players + filed);
  EXPECT_EQ(read("out", "PORTICO.ERR"), errors);
  const std::vector<std::string> lines = LinesEndingIn(read("out", "KNBOX.LOG"), "\n");
  ASSERT_EQ(lines.size(), 3u) << read("out", "KNBOX.LOG");
  EXPECT_EQ(lines[0], log);
  EXPECT_NE(lines[1].find(" node 1: call from John Doe, DOOR.SYS, "), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" node 1: call from John Doe ended after 0 minutes: carrier lost\n"), std::string::npos)
      << lines[2];
}

}  // namespace
}  // namespace knbox::e2e
