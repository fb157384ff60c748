/*
 * Hands made-up facts about a call, its line, the play directory, the console and the settings to
 * the check functions, and compares the findings with expected grades and text. The facts are
 * plain structures filled in memory, so the tests themselves open no drop file, device or lock.
 * Builders such as DoorSysCall and GoodPlayDir give a set that passes; table rows then change what
 * they are about. Most tables go through ExpectFindings, which lets extra OK findings pass but no
 * extra WARNING or PROBLEM. The last tests cover the settings list, the verdict line and the exit
 * code.
 */
#include "check/checks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dropfiles/drop_files.h"

namespace knbox {
namespace {

// A finding's grade and the start of its text, for the tables.
struct Expected {
  Grade grade;
  // Only the beginning is compared, so a row can stop before the part of a message it does not
  // care about.
  std::string text_start;
};

// Every expected finding is among the findings, in order; each PROBLEM and
// WARNING found is one that was expected, and carries advice.
void ExpectFindings(const Findings& found, const std::vector<Expected>& expected, const std::string& name) {
  // Index of the expected finding that is waited for. It moves only on a match, so order counts:
  // if a WARNING and then an OK are expected but the OK is found first, the OK is passed over, the
  // WARNING matches, and next ends at 1 instead of 2.
  size_t next = 0;
  for (const Finding& f : found) {
    // The size test has to come first, because next is no valid index once everything expected has
    // been found.
    if (next < expected.size() && f.grade == expected[next].grade && f.text.rfind(expected[next].text_start, 0) == 0) {
      ++next;
    } else {
      // A finding that matches nothing is tolerated only when it is OK, so rows need not list
      // every good result.
      EXPECT_EQ(f.grade, Grade::kOk) << name << ": unexpected " << GradeWord(f.grade) << ": " << f.text;
    }
    if (f.grade != Grade::kOk) {
      EXPECT_FALSE(f.advice.empty()) << name << ": " << f.text;
    }
  }
  // Falls short when an expected finding is missing or out of order; the message names the first
  // one that was not matched.
  EXPECT_EQ(next, expected.size()) << name
                                   << ": not found: " << (next < expected.size() ? expected[next].text_start : "");
}

// A set of facts with one change made to it, for a row of a table.
template <typename Facts, typename Change>
Facts Changed(Facts facts, Change change) {
  // The facts were passed by value, so the change touches this copy and the caller's set stays
  // good for the next row.
  change(facts);
  return facts;
}

// Comm type 0 gives a local caller: port 0, rate "LOCAL", LocalMode 1. Any other type gives a
// caller on port 1 at 38400. The handle is stored as given and has no influence on the other
// fields.
CallFacts Door32Call(int16_t comm_type, int32_t handle) {
  CallFacts call;
  call.drop_file = "/bbs/node1/DOOR32.SYS";
  call.drop_code = kDoor32Sys;
  call.caller.DropFileType = kDoor32Sys;
  call.caller.Door32CommType = comm_type;
  call.caller.Door32CommHandle = handle;
  call.caller.FullName = "John Doe";
  call.caller.MinutesLeft = 60;
  call.caller.NodeNumber = 1;
  // Same number as the caller's NodeNumber, so the node check has nothing to complain about unless
  // a row changes one of them.
  call.node_in_file = 1;
  call.caller.ComPort = comm_type == 0 ? 0 : 1;
  call.caller.BaudRate = comm_type == 0 ? "LOCAL" : "38400";
  call.caller.LocalMode = comm_type == 0 ? 1 : 0;
  return call;
}

CallFacts DoorSysCall() {
  // Type 2 is passed so that the caller is not local. The name, minutes and node are kept from
  // this call, and the fields that differ for DOOR.SYS are overwritten below.
  CallFacts call = Door32Call(2, 0);
  call.drop_file = "/bbs/node1/DOOR.SYS";
  call.drop_code = kDoorSys;
  call.caller.DropFileType = kDoorSys;
  call.caller.ComPort = 2;
  call.caller.ComPortText = "COM2:";
  call.caller.BaudRate = "9600";
  return call;
}

TEST(CheckTimeLeft, SaysWhatTheDoorWillDoWithTheMinutes) {
  // The limit is a day: 1440 minutes (24 times 60) still passes and 2000 draws a warning. The
  // 15180 appears twice because the format decides: from DOOR32.SYS it is read as possible
  // seconds, 15180 / 60 = 253 minutes, while from DOOR.SYS it is simply too many minutes.
  const struct {
    const char* name;
    int16_t kind;
    int16_t minutes;
    std::vector<Expected> expected;
  } cases[] = {
      {"an hour", kDoorSys, 60, {{Grade::kOk, "time left: 60 minutes"}}},
      {"nothing left", kDoorSys, 0, {{Grade::kProblem, "time left: 0 minutes"}}},
      {"negative", kDoor32Sys, -5, {{Grade::kProblem, "time left: -5 minutes"}}},
      {"a day", kDoorSys, 1440, {{Grade::kOk, "time left: 1440 minutes"}}},
      {"more than a day", kDoorSys, 2000, {{Grade::kWarning, "time left: 2000 minutes (the drop file), more than"}}},
      {"seconds from WWIV", kDoor32Sys, 15180, {{Grade::kWarning, "time left: 15180, plausible only as seconds (253"}}},
      {"the same number in a DOOR.SYS", kDoorSys, 15180, {{Grade::kWarning, "time left: 15180 minutes"}}},
      {"ENiGMA's fixed minutes", kDoor32Sys, 546, {{Grade::kWarning, "time left: 546 minutes (the drop file), the"}}},
  };
  for (const auto& c : cases) {
    // The kind column picks the builder. The DOOR32.SYS rows use a telnet call with handle 5, and
    // only the minutes are then replaced.
    CallFacts call = c.kind == kDoorSys ? DoorSysCall() : Door32Call(2, 5);
    call.caller.MinutesLeft = c.minutes;
    ExpectFindings(CheckTimeLeft(call), c.expected, c.name);
  }
}

TEST(CheckCallFiles, TellsWhatWasReadAndWhatKeptItFromBeingRead) {
  // Every changed row starts from a fresh good DOOR.SYS call, so a PROBLEM or WARNING can come
  // only from the row's own change.
  const auto with = [](auto change) { return Changed(DoorSysCall(), change); };
  const struct {
    const char* name;
    CallFacts call;
    std::vector<Expected> expected;
  } cases[] = {
      {"a good DOOR.SYS",
       DoorSysCall(),
       {{Grade::kOk, "drop file /bbs/node1/DOOR.SYS: DOOR.SYS, by its name; line 1 names a port (COM2:)"},
        {Grade::kOk, "caller: John Doe"},
        {Grade::kOk, "node: 1 (the drop file)"}}},
      {"a good DOOR32.SYS",
       Door32Call(2, 5),
       {{Grade::kOk, "drop file /bbs/node1/DOOR32.SYS: DOOR32.SYS, by its name; line 1 is a comm type (2)"},
        {Grade::kOk, "line in the drop file: comm type 2 (telnet), handle 5"}}},
      {"nothing named",
       with([](CallFacts& c) { c.drop_file.clear(); }),
       {{Grade::kProblem, "command line: no configuration file and no drop file named"}}},
      {"an unreadable drop file",
       with([](CallFacts& c) {
         // A failure carries a code, the file and a reason in words. The expected finding joins
         // the last two after "drop file", and the grade is PROBLEM for each of the three reasons
         // tried.
         c.drop_failure = ReadFailure{kPermissionDenied, c.drop_file, "permission denied"};
       }),
       {{Grade::kProblem, "drop file /bbs/node1/DOOR.SYS: permission denied"}}},
      {"a missing drop file",
       with([](CallFacts& c) {
         c.drop_failure = ReadFailure{kFileNotFound, c.drop_file, "not found"};
       }),
       {{Grade::kProblem, "drop file /bbs/node1/DOOR.SYS: not found"}}},
      {"a drop file of another format",
       with([](CallFacts& c) {
         c.drop_failure = ReadFailure{kTypeMismatch, c.drop_file, "line 1 holds text where a number belongs"};
       }),
       {{Grade::kProblem, "drop file /bbs/node1/DOOR.SYS: line 1 holds text where a number belongs"}}},
      {"an unknown name",
       with([](CallFacts& c) { c.drop_code = 0; }),
       {{Grade::kProblem, "drop file /bbs/node1/DOOR.SYS: not a name the door knows"}}},
      {"a short configuration",
       with([](CallFacts& c) {
         // The drop file facts stay good here, so the configuration alone has to bring the
         // PROBLEM.
         c.config = "/bbs/knbox.cfg";
         c.config_failure = ReadFailure{kInputPastEnd, c.config, "ends too early"};
       }),
       {{Grade::kProblem, "configuration file /bbs/knbox.cfg: ends too early"}}},
      {"a configuration beside -D",
       with([](CallFacts& c) {
         // With both given, the configuration still supplies names and game items while -D names
         // the drop file. That is no contradiction, so the grade is OK.
         c.config = "/bbs/knbox.cfg";
         c.options.drop_file = "/bbs/node1/DOOR.SYS";
       }),
       {{Grade::kOk, "configuration file /bbs/knbox.cfg: its names and game items are used; -D names"}}},
      {"-N and the file disagree",
       with([](CallFacts& c) {
         // The option wins: NodeNumber, the node in force, becomes 2 as well, and node_in_file
         // keeps the 3 so that the warning can show both numbers.
         c.options.node = 2;
         c.caller.NodeNumber = 2;
         c.node_in_file = 3;
       }),
       {{Grade::kWarning, "node: 2 (-N), the drop file says 3"}}},
      {"a local test call",
       with([](CallFacts& c) { c.local_test = true; }),
       {{Grade::kOk, "local test call: no configuration file or drop file is read"}}},
  };
  for (const auto& c : cases) ExpectFindings(CheckCallFiles(c.call), c.expected, c.name);
}

TEST(CheckLine, TellsTheLineTheCallWouldPlayOnAndWhatContradictsIt) {
  const DescriptorKind pty = DescriptorKind::kPseudoTerminal, null = DescriptorKind::kNullDevice;
  struct Case {
    const char* name;
    CallFacts call;
    LineFacts line;
    std::vector<Expected> expected;
  };
  // Builds a DOOR32.SYS call, optionally with /FD on the command line, which the fossil flag
  // stands for.
  const auto door32 = [](int16_t comm, int32_t handle, bool fossil = false) {
    CallFacts call = Door32Call(comm, handle);
    call.fossil = fossil;
    // Door32Call marks comm type 0 as local. With /FD the caller does have a line, so local mode
    // is taken back and a port set; otherwise the row would test a plain local logon instead of
    // the contradiction between file and command line.
    if (fossil && comm == 0) {
      call.caller.LocalMode = 0;
      call.caller.ComPort = 1;
    }
    return call;
  };
  // Gives standard input and output the same kind. Without a plan there is no inherited
  // descriptor, and its kind then stays "not open".
  const auto line = [](DescriptorKind in, std::optional<InheritedLinePlan> plan = {},
                       DescriptorKind plan_kind = DescriptorKind::kNotOpen) {
    LineFacts facts;
    facts.stdin_kind = facts.stdout_kind = in;
    facts.inherited = plan;
    facts.inherited_kind = plan_kind;
    return facts;
  };
  // A descriptor of -1 stands for a BBS that shares none. The check then falls back on standard
  // input: a pseudo-terminal there is a WARNING, /dev/null a PROBLEM.
  const InheritedLinePlan socket5{5, InheritedLine::kTelnetSocket}, none{-1, InheritedLine::kTelnetSocket};
  LineFacts serial_missing = line(null);
  serial_missing.serial_device = "/dev/ttyS1";
  // The system's words for this error, "No such file or directory", end the expected finding. The
  // copy below differs only in having error 0, which turns the PROBLEM into an OK.
  serial_missing.serial_error = ENOENT;
  LineFacts serial_there = serial_missing;
  serial_there.serial_error = 0;
  LineFacts probed = line(null, socket5, DescriptorKind::kTcpSocket);
  probed.probe_answered = true;
  LineFacts silent = probed;
  // Not the same as leaving the field alone: the plain socket row uses the same call and line
  // without it and expects no PROBLEM, while a probe that got no answer is one when the drop file
  // says no ANSI.
  silent.probe_answered = false;
  CallFacts handle_option = door32(2, 7);
  handle_option.options.handle = 5;
  CallFacts handle_on_local = door32(0, 0);
  handle_on_local.options.handle = 5;
  // As with /FD, naming a descriptor means there is a line, so the call must not count as local
  // although comm type 0 says so.
  handle_on_local.caller.LocalMode = 0;
  CallFacts ansi_file = door32(2, 5);
  // Makes the drop file say ANSI. With the same silent probe the finding is then OK instead of a
  // PROBLEM.
  ansi_file.caller.AnsiDetected = -1;
  // Each row pairs a call with the line found for it, because the same call can be fine or
  // hopeless: handle 5 is OK as a TCP socket and a PROBLEM as a regular file.
  const Case cases[] = {
      {"a socket call",
       door32(2, 5),
       line(null, socket5, DescriptorKind::kTcpSocket),
       {{Grade::kOk, "line: descriptor 5 (DOOR32.SYS line 2), a TCP socket: the caller's telnet connection"}}},
      {"-H names the socket",
       handle_option,
       line(null, socket5, DescriptorKind::kTcpSocket),
       {{Grade::kOk, "line: descriptor 5 (-H), a TCP socket"}}},
      {"handle -1, nothing on standard input",
       door32(2, -1),
       line(null, none),
       {{Grade::kProblem,
         "line: DOOR32.SYS says comm type 2 with handle -1: the BBS shares no descriptor, and "
         "standard input is /dev/null"}}},
      {"handle -1 on a pseudo-terminal",
       door32(2, -1),
       line(pty, none),
       {{Grade::kWarning,
         "line: DOOR32.SYS says comm type 2 with handle -1: the BBS shares no descriptor; the "
         "caller is taken on standard input and output, a pseudo-terminal"}}},
      {"a handle that is no socket",
       door32(2, 5),
       line(null, socket5, DescriptorKind::kRegularFile),
       {{Grade::kProblem, "line: descriptor 5 (DOOR32.SYS line 2) is a regular file, not a socket"}}},
      {"comm type 0 alone (WWIV)",
       door32(0, 0),
       line(pty),
       {{Grade::kWarning, "line: none: DOOR32.SYS says a local call (comm type 0)"}}},
      {"comm type 0 with /FD",
       door32(0, 0, true),
       line(pty),
       {{Grade::kWarning, "DOOR32.SYS says local (comm type 0), the command line names the caller's line"},
        {Grade::kOk, "line: standard input and output (/FD), a pseudo-terminal"}}},
      {"comm type 0 with -H",
       handle_on_local,
       line(null, socket5, DescriptorKind::kTcpSocket),
       {{Grade::kWarning, "DOOR32.SYS says local (comm type 0)"}, {Grade::kOk, "line: descriptor 5 (-H)"}}},
      {"/FD over a file",
       [&] {
         // The lambda is called on the spot, so the row can hold a changed call without a variable
         // of its own.
         CallFacts c = DoorSysCall();
         c.fossil = true;
         return c;
       }(),
       line(DescriptorKind::kRegularFile),
       {{Grade::kProblem, "line: /FD, but standard input is a regular file"}}},
      {"a serial device that is missing",
       DoorSysCall(),
       serial_missing,
       {{Grade::kProblem, "line: COM2, the serial device /dev/ttyS1: No such file or directory"}}},
      {"a serial device", DoorSysCall(), serial_there, {{Grade::kOk, "line: COM2, the serial device /dev/ttyS1"}}},
      {"a local logon",
       [] {
         CallFacts c = DoorSysCall();
         // The port stays COM2, yet the expected line is "none": local mode goes before the port.
         c.caller.LocalMode = 1;
         return c;
       }(),
       line(pty),
       {{Grade::kOk, "line: none, a local logon at the BBS's keyboard"}}},
      {"the probe answered",
       door32(2, 5),
       probed,
       {{Grade::kOk, "line: descriptor 5"},
        {Grade::kOk, "the caller's terminal answered the ANSI probe"},
        {Grade::kOk, "telnet: the door asked for binary"}}},
      {"no answer, no ANSI",
       door32(2, 5),
       silent,
       {{Grade::kProblem, "no answer to the ANSI probe, and the drop file says no ANSI"}}},
      {"no answer, ANSI in the file",
       ansi_file,
       silent,
       {{Grade::kOk, "no answer to the ANSI probe; the drop file says ANSI"}}},
  };
  for (const Case& c : cases) ExpectFindings(CheckLine(c.call, c.line), c.expected, c.name);
}

// A directory that draws neither WARNING nor PROBLEM; the rows of the next two tests start from
// it.
PlayDirFacts GoodPlayDir() {
  PlayDirFacts dir;
  dir.folder = "/srv/knbox";
  dir.storage = {StorageKind::kLocal, "ext4", "rw,relatime", 500LL * 1024 * 1024};
  // All three are needed for locks that hold: the test ran, a second process was refused, and the
  // lock was released when its holder died.
  dir.locks = {.done = true, .second_refused = true, .let_go_on_death = true};
  // The number is the reason a screen cannot be read; 0 means that it can.
  dir.screens = {{"INTRO.SCR", 0}, {"INSTRUCT.REG", 0}, {"PAYOFF.SCR", 0}};
  // The number after each description is the size found. USER.DAT has 500 bytes in 50-byte
  // records, so 10 records are reported. The -1 of HOF.DAT must not lead to a WARNING or PROBLEM.
  dir.files = {{{.name = "USER.DAT", .record_length = 50}, 500},
               {{.name = "JACKPOT.DAT", .least_size = 4}, 4},
               {{.name = "HOF.DAT", .record_length = 40}, -1}};
  return dir;
}

TEST(CheckPlayDirectory, TheScreensTheFilesTheRoomAndWhoElseMayWrite) {
  const auto with = [](auto change) { return Changed(GoodPlayDir(), change); };
  // The sizes sit just past what is allowed: 551 bytes is eleven 50-byte records and one byte
  // over, and 2 bytes is less than the 4 JACKPOT.DAT needs. Free space falls through the grades:
  // 500 MB is OK, 5 MB a WARNING shown as 5120 KB, 50 KB a PROBLEM.
  const struct {
    const char* name;
    PlayDirFacts dir;
    std::vector<Expected> expected;
  } cases[] = {
      {"a good directory",
       GoodPlayDir(),
       {{Grade::kOk, "play directory /srv/knbox: writable"},
        {Grade::kOk, "screen INTRO.SCR: readable"},
        {Grade::kOk, "USER.DAT: 500 bytes, 10 records"},
        {Grade::kOk, "free space: 500 MB"}}},
      {"read-only",
       with([](PlayDirFacts& d) { d.locks = {.error = EROFS}; }),
       {{Grade::kProblem, "play directory /srv/knbox: cannot be written: Read-only file system"}}},
      {"a missing screen",
       with([](PlayDirFacts& d) { d.screens[1].why = kFileNotFound; }),
       {{Grade::kProblem, "screen INSTRUCT.REG: not found"}}},
      {"a screen that is a folder",
       with([](PlayDirFacts& d) { d.screens[2].why = kPathFileAccessError; }),
       {{Grade::kProblem, "screen PAYOFF.SCR: not a regular file"}}},
      {"USER.DAT of a wrong size",
       with([](PlayDirFacts& d) { d.files[0].size = 551; }),
       {{Grade::kProblem, "USER.DAT: 551 bytes, not a whole number of its 50-byte records"}}},
      {"a jackpot cut short",
       with([](PlayDirFacts& d) { d.files[1].size = 2; }),
       {{Grade::kProblem, "JACKPOT.DAT: 2 bytes, less than the 4 it holds"}}},
      {"little room",
       with([](PlayDirFacts& d) { d.storage.free_bytes = 5 * 1024 * 1024; }),
       {{Grade::kWarning, "free space: 5120 KB"}}},
      {"no room",
       with([](PlayDirFacts& d) { d.storage.free_bytes = 50 * 1024; }),
       {{Grade::kProblem, "free space: 50 KB"}}},
      {"open to others",
       with([](PlayDirFacts& d) { d.open_to_others = {"play directory /srv/knbox is writable by every user: chmod"}; }),
       {{Grade::kProblem, "play directory /srv/knbox is writable by every user: chmod"}}},
  };
  for (const auto& c : cases) ExpectFindings(CheckPlayDirectory(c.dir), c.expected, c.name);
}

TEST(CheckStorage, SaysPlainlyWhereTheLocksHold) {
  // The lock test defaults to a full success: done, no error, second process refused, lock
  // released on death. Rows that leave it out therefore depend on the file system and its mount
  // options alone.
  const auto on = [](StorageKind kind, const char* type, const char* options, LockTest locks = {true, 0, true, true}) {
    PlayDirFacts dir = GoodPlayDir();
    dir.storage = {kind, type, options, 1LL << 30};
    dir.locks = locks;
    return dir;
  };
  // A successful lock test is not enough. It passes for NFS with nolock or local_lock=all, for
  // sshfs and for SMB with nobrl, yet these get a WARNING, because the locks reach no further than
  // this machine. When the test itself fails, the result is a PROBLEM on any of the file systems
  // tried, even a local disk.
  const struct {
    const char* name;
    PlayDirFacts dir;
    std::vector<Expected> expected;
  } cases[] = {
      {"a local disk",
       on(StorageKind::kLocal, "ext4", "rw"),
       {{Grade::kOk, "storage: ext4 (a local disk), mounted rw"}, {Grade::kOk, "locks hold: a file system of this"}}},
      {"NFS with locks",
       on(StorageKind::kNfs, "nfs4", "rw,vers=4.2,local_lock=none"),
       {{Grade::kOk, "storage: nfs4 (NFS)"}, {Grade::kOk, "locks hold across machines"}}},
      {"NFS with nolock",
       on(StorageKind::kNfs, "nfs", "rw,vers=3,nolock"),
       {{Grade::kWarning, "locks hold on this machine only: run every node of this directory here"}}},
      {"NFS with local_lock=all",
       on(StorageKind::kNfs, "nfs", "rw,local_lock=all"),
       {{Grade::kWarning, "locks hold on this machine only"}}},
      {"sshfs",
       on(StorageKind::kFuse, "fuse.sshfs", "rw,user_id=0"),
       {{Grade::kOk, "storage: fuse.sshfs (FUSE)"}, {Grade::kWarning, "locks hold on this machine only"}}},
      {"SMB with POSIX locks", on(StorageKind::kSmb, "cifs", "rw,vers=3.1.1"), {{Grade::kOk, "locks hold across"}}},
      {"SMB with nobrl", on(StorageKind::kSmb, "cifs", "rw,nobrl"), {{Grade::kWarning, "locks hold on this machine"}}},
      {"locks refused",
       on(StorageKind::kNfs, "nfs", "rw", {true, ENOLCK, false, false}),
       {{Grade::kProblem,
         "locks do not hold: run one node on this directory (the file system refuses them: No locks"}}},
      {"a second process granted",
       on(StorageKind::kFuse, "fuse.x", "rw", {true, 0, false, true}),
       {{Grade::kProblem, "locks do not hold: run one node on this directory (a second process was granted"}}},
      {"a dead holder's lock kept",
       on(StorageKind::kLocal, "ext4", "rw", {true, 0, true, false}),
       {{Grade::kProblem, "locks do not hold: run one node on this directory (a dead holder's lock was kept)"}}},
      {"an unknown file system",
       on(StorageKind::kUnknown, "weirdfs", "rw"),
       {{Grade::kWarning, "storage: weirdfs (an unknown file system)"}, {Grade::kOk, "locks hold"}}},
  };
  for (const auto& c : cases) ExpectFindings(CheckStorage(c.dir), c.expected, c.name);
}

TEST(CheckConsole, HeadlessIsFineAndSaysHowToAttach) {
  // Running without a console is no fault, so both such rows are OK, but their advice still tells
  // how to watch a call. A console of 24 rows or a dumb terminal is only a WARNING.
  const struct {
    const char* name;
    ConsoleFacts console;
    Expected expected;
    // Looked for anywhere in the finding's advice, unlike the text, which must begin as expected.
    const char* advice;
  } cases[] = {
      {"headless",
       {{.device = "", .named = ""}, "xterm"},
       {Grade::kOk, "console: none: the door runs headless"},
       "watch a call with knbox --attach 3 --dir /srv/knbox"},
      {"none asked for",
       {{.device = "", .named = "none"}, ""},
       {Grade::kOk, "console: none (KNBOX_CONSOLE=none)"},
       "watch a call with knbox --attach 3"},
      {"a whole console",
       {{.device = "/dev/pts/4", .named = "", .rows = 25, .columns = 80}, "xterm"},
       {Grade::kOk, "console: /dev/pts/4, 80x25, TERM=xterm"},
       ""},
      {"80x24",
       {{.device = "/dev/pts/4", .named = "", .rows = 24, .columns = 80}, "xterm"},
       {Grade::kWarning, "console: /dev/pts/4, 80x24, TERM=xterm"},
       "the console wants 80x25"},
      {"a dumb terminal",
       {{.device = "/dev/pts/4", .named = "", .rows = 25, .columns = 80}, "dumb"},
       {Grade::kWarning, "console: /dev/pts/4, 80x25, TERM=dumb"},
       "set TERM"},
  };
  for (const auto& c : cases) {
    // The program name, node and folder go into the advice, which is how "knbox --attach 3 --dir
    // /srv/knbox" comes about.
    const Findings found = CheckConsole(c.console, "knbox", 3, "/srv/knbox");
    // An ASSERT, because the lines below read found[0], which does not exist in an empty list. It
    // ends the whole test, so later rows are not tried after it fails.
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(found[0].grade, c.expected.grade) << c.name;
    EXPECT_EQ(found[0].text.rfind(c.expected.text_start, 0), 0u) << c.name << ": " << found[0].text;
    EXPECT_NE(found[0].advice.find(c.advice), std::string::npos) << c.name << ": " << found[0].advice;
  }
}

TEST(CheckSettings, ListsEverySettingInForceWithWhereItCameFrom) {
  CallFacts call;
  // The last argument says where the value was found; it appears in brackets behind the value,
  // where an untouched setting shows "(default)".
  call.settings.Offer(Setting::kGamesPerDay, "25", SettingSource::kSettingsFile, "/srv/KNBOX.INI line 2");
  call.settings_notes = {"settings file /srv/KNBOX.INI line 3: unknown setting 'gams'"};
  const Findings found = CheckSettings(call);
  // One finding for each setting, changed or not, and one more for the note.
  ASSERT_EQ(found.size(), kSettingCount + 1);
  // The position follows the order of the settings, so a new setting placed before this one shifts
  // both indexes.
  EXPECT_EQ(found[2].text, "games_per_day = 25 (/srv/KNBOX.INI line 2)");
  EXPECT_EQ(found[3].text, "starting_cash = 1000 (default)");
  // Notes come after the settings, and an unknown name is a WARNING, so it does not stop the door.
  EXPECT_EQ(found.back().grade, Grade::kWarning);
}

TEST(VerdictLine, CountsTheProblems) {
  // Holds a WARNING on purpose: only PROBLEMs count, so the verdict is still "ready for callers"
  // and the exit code 0.
  const Findings none = {Ok("a"), Warning("b", "c")};
  const Findings two = {Problem("a", "b"), Ok("c"), Problem("d", "e")};
  EXPECT_EQ(VerdictLine("knbox", none), "knbox: ready for callers");
  EXPECT_EQ(VerdictLine("knbox", {Problem("a", "b")}), "knbox: 1 problem: calls will fail");
  EXPECT_EQ(VerdictLine("knboxrt", two), "knboxrt: 2 problems: calls will fail");
  EXPECT_EQ(CheckExitCode(none), 0);
  // The exit code tells only whether there are problems: two of them still give 1.
  EXPECT_EQ(CheckExitCode(two), 1);
  // Advice gets a line of its own, indented by four blanks, and an OK without advice is a single
  // line. The extra parentheses keep the macro from taking the comma between the two strings as
  // one between its arguments.
  EXPECT_EQ(FindingLines(Problem("x", "do y")), (std::vector<std::string>{"x ... PROBLEM", "    do y"}));
  EXPECT_EQ(FindingLines(Ok("z")), std::vector<std::string>{"z ... OK"});
}

}  // namespace
}  // namespace knbox
