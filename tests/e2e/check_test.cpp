// `knbox --check` run as a BBS runs a door entry: the arguments of a call,
// the line the BBS hands over. With a caller on the line the report is on
// his screen after the ANSI probe, until he presses a key; without one it
// is on standard output. Either way the call log keeps it, and the exit
// code is 0 for a set-up ready for callers, 1 with a problem.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/fault_support.h"
#include "tests/support/text_search.h"

namespace knbox::e2e {
namespace {

using testing::Contains;
namespace fs = std::filesystem;
using fault::kFast;

// Runs a table of door set-ups through `knbox --check` and compares each report, exit code and
// call log with what its row expects. Each row prepares its own play directory, CheckCall turns
// the row into the options of a call, and the test plays the caller where one is on the line. The
// "@" in an expected finding stands for the directory until the test knows its path. Rows with a
// special run wrap or preload the program to bring about a fault that files alone cannot.
constexpr const char* kReady = "knbox: ready for callers";
// The count is part of the text, so a faulty row must break one thing and leave the rest of its
// set-up good.
constexpr const char* kOneProblem = "knbox: 1 problem: calls will fail";

// Only the first two lines vary, because the line findings turn on the comm type and the
// descriptor number.
std::string Door32Sys(const std::string& comm_type, const std::string& handle) {
  return PlayDir::Lines(
      {comm_type, handle, "38400", "Mystic BBS 1.12", "7", "John Doe", "Johnny", "30", "55", "1", "1"});
}

struct CheckCase {
  const char* name;
  // Runs after the bundled screens are in place, so it can remove or replace them.
  std::function<void(const PlayDir&)> prepare;
  std::vector<std::string> args;  // after --check; "@" is the play directory
  CallOptions::Line line;
  bool caller_on_line;  // the report comes on the line, after the probe
  const char* verdict;
  // Must contain " ... " before its last word: the log check cuts the text there.
  std::string finding;  // a line the report holds
  // A run other than kPlain is passed over unless the tests run as root.
  enum class Run { kPlain, kAsNobody, kReadOnlyDirectory, kRefusedLocks } run = Run::kPlain;
};

std::string InDir(const std::string& arg, const PlayDir& dir) { return arg == "@" ? dir.Path() : arg; }

void WriteDoorSys(const PlayDir& dir, const std::string& port) {
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines(port)));
}

// The DOOR.SYS of a call on standard input and output.
void WriteDoorSysFd(const PlayDir& dir) { WriteDoorSys(dir, "COM1:"); }

std::vector<CheckCase> Cases() {
  using Line = CallOptions::Line;
  using Run = CheckCase::Run;
  return {
      {"a good DOOR.SYS call",
       [](const PlayDir& dir) {
         WriteDoorSys(dir, "COM2:");
         dir.WriteConfig("door.cfg", "DOOR.SYS");
       },
       {"door.cfg"},
       Line::kSerialPty,
       true,
       kReady,
       "the caller's terminal answered the ANSI probe ... OK"},
      {"a good DOOR32.SYS socket call",
       [](const PlayDir& dir) { dir.Write("DOOR32.SYS", Door32Sys("2", "5")); },
       {"-D", "DOOR32.SYS", "-N", "1"},
       Line::kInheritedSocket,
       true,
       kReady,
       "line: descriptor 5 (DOOR32.SYS line 2), a TCP socket: the caller's telnet connection ... OK"},
      {"DOOR32.SYS with comm type 2 and handle -1",
       [](const PlayDir& dir) { dir.Write("DOOR32.SYS", Door32Sys("2", "-1")); },
       {"-D", "DOOR32.SYS"},
       Line::kNone,
       false,
       kOneProblem,
       "line: DOOR32.SYS says comm type 2 with handle -1: the BBS shares no descriptor, and standard input is "
       "/dev/null ... PROBLEM"},
      {"an unreadable drop file",
       [](const PlayDir& dir) {
         // The file is written before the directory changes hands and stays root's, so mode 0600
         // shuts out user 65534, who can still write the log in the directory.
         WriteDoorSysFd(dir);
         // The play directory is nobody's; the drop file root's alone.
         [[maybe_unused]] const int owned = chown(dir.Path().c_str(), 65534, 65534);
         chmod(dir.File("DOOR.SYS").c_str(), 0600);
       },
       {"-D", "DOOR.SYS", "/FD"},
       Line::kStdioSocket,
       false,
       kOneProblem,
       "drop file @/DOOR.SYS: permission denied ... PROBLEM",
       Run::kAsNobody},
      {"a read-only play directory",
       WriteDoorSysFd,
       {"-D", "DOOR.SYS", "/FD"},
       Line::kStdioSocket,
       true,
       kOneProblem,
       "play directory @: cannot be written: Read-only file system ... PROBLEM",
       Run::kReadOnlyDirectory},
      {"a missing screen",
       [](const PlayDir& dir) {
         WriteDoorSysFd(dir);
         fs::remove(dir.File("INSTRUCT.REG"));
       },
       {"-D", "DOOR.SYS", "/FD"},
       Line::kStdioSocket,
       true,
       kOneProblem,
       "screen INSTRUCT.REG: not found ... PROBLEM"},
      {"a USER.DAT of a wrong size",
       [](const PlayDir& dir) {
         WriteDoorSysFd(dir);
         // One whole 50-byte record and one byte over.
         dir.Write("USER.DAT", std::string(51, ' '));
       },
       {"-D", "DOOR.SYS", "/FD"},
       Line::kStdioSocket,
       true,
       kOneProblem,
       "USER.DAT: 51 bytes, not a whole number of its 50-byte records ... PROBLEM"},
      {"a play directory where locks do not hold",
       WriteDoorSysFd,
       {"-D", "DOOR.SYS", "/FD"},
       Line::kStdioSocket,
       true,
       kOneProblem,
       "locks do not hold: run one node on this directory (the file system refuses them: No locks available) ... "
       "PROBLEM",
       Run::kRefusedLocks},
  };
}

CallOptions CheckCall(const CheckCase& c, const PlayDir& dir) {
  CallOptions options;
  options.args = {"--check"};
  for (const std::string& arg : c.args) options.args.push_back(InDir(arg, dir));
  options.line = c.line;
  options.console = false;
  options.faketime = kFast;
  switch (c.run) {
    case CheckCase::Run::kPlain:
      break;
    case CheckCase::Run::kAsNobody:
      // Root reads every file; libfaketime's shared memory is root's.
      options.binary = "/usr/bin/setpriv";
      // The wrapper is now the program started, so its options and the path of knbox go in front:
      // setpriv --reuid=65534 ... knbox --check -D DOOR.SYS /FD.
      options.args.insert(options.args.begin(),
                          {"--reuid=65534", "--regid=65534", "--clear-groups", KNBOX_BINARY_PATH});
      options.faketime.clear();
      break;
    case CheckCase::Run::kReadOnlyDirectory:
      options.binary = "/usr/bin/unshare";
      // The bind mount comes first because only a mount can be remounted read-only; `cd` then
      // moves the shell from the directory underneath onto that mount. The path of knbox becomes
      // $0 and the arguments from --check on become $@. With `exec` the exit code is knbox's own,
      // and the private mount namespace keeps the directory writable for the test.
      options.args.insert(options.args.begin(),
                          {"-m", "sh", "-c",
                           "mount --bind \"$PWD\" \"$PWD\" && mount -o remount,bind,ro \"$PWD\" && cd \"$PWD\" && "
                           "exec \"$0\" \"$@\"",
                           KNBOX_BINARY_PATH});
      break;
    case CheckCase::Run::kRefusedLocks:
      // libfaketime is a preloaded library too, so this run goes without it and LD_PRELOAD names
      // the lock library alone.
      options.faketime.clear();
      options.env["LD_PRELOAD"] = KNBOX_REFUSED_LOCKS;
      break;
  }
  return options;
}

std::string Replaced(std::string text, const PlayDir& dir) {
  // The search goes on after the inserted path, so an "@" within the path itself is not replaced
  // again.
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.Path().size())) {
    text.replace(at, 1, dir.Path());
  }
  return text;
}

TEST(Check, GivesTheVerdictAndTheAdviceForEachSetUp) {
  for (const CheckCase& c : Cases()) {
    if (c.run != CheckCase::Run::kPlain && geteuid() != 0) continue;
    PlayDir dir;
    dir.AddBundledScreens();
    // The set-up has to be complete before the call is made, since the check reports on the files
    // it finds.
    c.prepare(dir);
    Call call(dir, CheckCall(c, dir));
    const std::string finding = Replaced(c.finding, dir);
    // The steps follow the program's order: it waits for the probe's answer before the report, and
    // for a key after it. Without the key, Wait would have no exit to collect.
    if (c.caller_on_line) {
      ASSERT_TRUE(call.AnswerProbe()) << c.name << ": " << call.Received();
      ASSERT_TRUE(call.WaitFor(c.verdict)) << c.name << ": " << call.Received();
      ASSERT_TRUE(call.WaitFor("Press a key to return to the BBS")) << c.name;
      call.Send(" ");
    }
    // This compares pointers, not text, so a row that expects success must name kReady itself.
    EXPECT_EQ(call.Wait(), c.verdict == kReady ? 0 : 1) << c.name;
    const std::string& shown = call.Received();
    const std::string log = dir.Read("KNBOX.LOG");
    // With no line, the exit code and the log carry the verdict.
    if (c.line != CallOptions::Line::kNone) {
      EXPECT_TRUE(Contains(shown, c.verdict)) << c.name << ": " << shown;
      EXPECT_TRUE(Contains(shown, finding)) << c.name << ": " << shown;
    }
    // A read-only directory cannot take the log.
    if (c.run != CheckCase::Run::kReadOnlyDirectory) {
      EXPECT_TRUE(Contains(log, std::string("check: ") + c.verdict + "\n")) << c.name << ": " << log;
      // Keeps the finding up to and including the five characters of " ... ", so "screen
      // INSTRUCT.REG: not found ... PROBLEM" is sought as "screen INSTRUCT.REG: not found ... ".
      const std::string logged = finding.substr(0, finding.rfind(" ... ") + 5);
      EXPECT_TRUE(Contains(log, "check: " + logged)) << c.name << ": " << log;
    }
    // Nothing a call would write was written.
    for (const char* file : {"JACKPOT.DAT", "HOF.CHK", "PORTICO.ERR"}) EXPECT_FALSE(dir.Exists(file)) << c.name;
    // The rows this selects all wrote their drop file with WriteDoorSysFd, so the same lines must
    // still be there; a new row of this kind has to do likewise.
    if (c.line == CallOptions::Line::kStdioSocket && c.caller_on_line) {
      EXPECT_EQ(dir.Read("DOOR.SYS"), PlayDir::Lines(DoorSysLines("COM1:"))) << c.name << ": written back";
    }
  }
}

}  // namespace
}  // namespace knbox::e2e
