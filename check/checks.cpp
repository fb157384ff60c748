/*
 * Turns the gathered facts about a call, its line, the play directory, the console and the
 * settings into graded findings, with advice where there is something to do. The functions work
 * from the facts passed in and keep no state between calls. Within a check the order of the tests
 * matters: an early failure returns or takes its branch first, so the sysop reads the cause and
 * not its consequences. CheckCallFiles hands the drop file's minutes to CheckTimeLeft, CheckLine
 * judges a real line only when CallFilesRead holds, and CheckStorage leaves a directory that
 * cannot be written to CheckPlayDirectory.
 */
#include "check/checks.h"

#include <cstring>

#include "door/call_log.h"
#include "dropfiles/drop_files.h"
#include "services/clock.h"
#include "services/console/screen_size.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr int kSecondsMinutesMost = kMinutesPerDay;
// What ENiGMA writes as every caller's time left in its DOOR32.SYS.
constexpr int kFixedMinutes = 546;
// Both bounds are in bytes, like StorageFacts::free_bytes: below 102400 is a problem, from there
// to below 10485760 a warning.
constexpr int64_t kTooLittleRoom = 100 * 1024;
constexpr int64_t kLittleRoom = 10 * 1024 * 1024;

std::string Minutes(int minutes) { return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes"); }

// The codes are the ones a ReadFailure carries. The default case covers failures whose reason
// already names the bad item, so the advice just points back to that line.
std::string ConfigAdvice(int16_t code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
      return "the BBS starts the door in the play directory: a relative path is taken from there";
    case kPermissionDenied:
      return "let the door's user read it (its owner, or chmod o+r)";
    case kInputPastEnd:
      return "it needs the drop file, the BBS's name and the sysop's two names, then the game's six settings "
             "(see the sample knbox.cfg)";
    default:
      return "mend the item the line names";
  }
}

// Takes the whole call because the type-mismatch advice names the format expected. That needs
// drop_code even after a failed read, which is why ReadCall works it out from the file's name when
// it catches a failure. An unlisted code gives empty advice, and the reason then stands alone.
std::string DropAdvice(const CallFacts& call, int16_t code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
      return "the BBS writes it for each call: check the path (-D, or the configuration's line 1) and that the BBS "
             "writes this kind of drop file";
    case kPermissionDenied:
      return "the BBS writes it as one user and the door reads it as another: let the door's user read it";
    case kTypeMismatch:
      return "its content is of another format: have the BBS write " + DropFileKindName(call.drop_code) +
             ", or name the file as what it holds";
    case kInputPastEnd:
      return "the BBS wrote no caller into it: check the BBS's drop-file type for this door";
    default:
      return "";
  }
}

// The failure is tested first: with -D given the configuration is still read for its names and
// game items, so it can fail then too.
Finding ConfigFinding(const CallFacts& call) {
  const std::string name = "configuration file " + call.config;
  if (call.config_failure) {
    return Problem(name + ": " + call.config_failure->reason, ConfigAdvice(call.config_failure->code));
  }
  if (!call.options.drop_file.empty()) {
    return Ok(name + ": its names and game items are used; -D names the drop file in place of its line 1");
  }
  return Ok(name + ": read");
}

std::string LineOfDoor32(const CallerRecord& c) {
  const char* kinds[] = {"local", "serial", "telnet"};
  // The range test guards the array index, since the number comes straight from the BBS's file.
  // Type 2 with handle 7 gives "comm type 2 (telnet), handle 7"; type 5 or -1 is called "other".
  const std::string kind = c.Door32CommType >= 0 && c.Door32CommType <= 2 ? kinds[c.Door32CommType] : "other";
  return "comm type " + std::to_string(c.Door32CommType) + " (" + kind + "), handle " +
         std::to_string(c.Door32CommHandle);
}

void AddValues(const CallFacts& call, Findings& out) {
  const CallerRecord& c = call.caller;
  // Control characters become blanks before the trim, so those at either end of the name go too,
  // and none reaches the report or the caller's screen.
  out.push_back(Ok("caller: " + Trim(ControlsToBlanks(c.FullName)) + " (the drop file)"));
  // caller.NodeNumber already holds the -N value by now, so the comparison needs node_in_file, the
  // number kept from before the override. With -N 3 and a file that says 2, the warning names both
  // and says that 3 is played.
  if (call.options.node && *call.options.node != call.node_in_file) {
    out.push_back(Warning(
        "node: " + std::to_string(c.NodeNumber) + " (-N), the drop file says " + std::to_string(call.node_in_file),
        "the door plays node " + std::to_string(c.NodeNumber) +
            " (the command line wins); give -N the BBS's node so the two agree"));
  } else {
    out.push_back(Ok("node: " + std::to_string(c.NodeNumber) + (call.options.node ? " (-N)" : " (the drop file)")));
  }
  // DOOR32.SYS describes its line by comm type and handle; the other kinds are told by port, where
  // 0 means local, and baud rate.
  if (c.DropFileType == kDoor32Sys) {
    out.push_back(Ok("line in the drop file: " + LineOfDoor32(c) + " (lines 1 and 2)"));
  } else {
    out.push_back(Ok("line in the drop file: " +
                     (c.ComPort == 0 ? std::string("local") : "COM" + std::to_string(c.ComPort)) + ", " + c.BaudRate));
  }
  // -1 is the value for yes in this record; anything else is told as not said, because the door
  // then asks the terminal itself.
  out.push_back(Ok(std::string("ANSI: ") +
                   (c.AnsiDetected == -1 ? "yes (the drop file)" : "not said: the door asks the terminal")));
}

std::string StdioWords(const LineFacts& line) {
  if (line.stdin_kind == line.stdout_kind) return DescriptorKindName(line.stdin_kind);
  return DescriptorKindName(line.stdin_kind) + " in, " + DescriptorKindName(line.stdout_kind) + " out";
}

// One finding even when both directions fail: input is named first, and output only when input
// could carry a caller. CarriesStdio being false means at least one of them cannot, so the one
// named is truly at fault.
Finding StdioFinding(const LineFacts& line) {
  if (CarriesStdio(line)) return Ok("line: standard input and output (/FD), " + StdioWords(line));
  const bool in = !CanCarryACaller(line.stdin_kind);
  return Problem("line: /FD, but standard " + std::string(in ? "input" : "output") + " is " +
                     DescriptorKindName(in ? line.stdin_kind : line.stdout_kind),
                 "the BBS must hand the caller's connection on standard input and output (a stdio door); "
                 "without /FD the door takes a socket or serial line instead");
}

// Dereferences line.inherited, so a caller must know that it is set: CheckLine tests it before
// AddInherited, and AddProbe tests it in the same condition.
bool InheritedCarries(const LineFacts& line) { return CanCarry(line.inherited_kind, line.inherited->kind); }

// Grades a line passed by descriptor number. A descriptor of the right kind is fine; a wrong one
// is a warning if standard input and output can carry the caller instead, and a problem if they
// cannot.
void AddInherited(const CallFacts& call, const LineFacts& line, Findings& out) {
  const int fd = line.inherited->fd;
  const bool telnet = line.inherited->kind == InheritedLine::kTelnetSocket;
  const std::string from = call.options.handle ? "-H" : "DOOR32.SYS line 2";
  if (InheritedCarries(line)) {
    out.push_back(Ok("line: descriptor " + std::to_string(fd) + " (" + from + "), " +
                     DescriptorKindName(line.inherited_kind) +
                     (telnet ? ": the caller's telnet connection" : ": the caller's serial line")));
    return;
  }
  // A handle of -1 from the drop file means that the BBS shared nothing, so it gets words of its
  // own. The same -1 given with -H is the sysop's own number and is reported like any other wrong
  // descriptor.
  std::string text = fd == -1 && !call.options.handle
                         ? "line: DOOR32.SYS says comm type " + std::to_string(call.caller.Door32CommType) +
                               " with handle -1: the BBS shares no descriptor"
                         : "line: descriptor " + std::to_string(fd) + " (" + from + ") is " +
                               DescriptorKindName(line.inherited_kind) +
                               (telnet ? ", not a socket" : ", not a terminal");
  if (CarriesStdio(line)) {
    out.push_back(Warning(text + "; the caller is taken on standard input and output, " + StdioWords(line),
                          "give /FD, so the door takes standard input and output at once"));
  } else {
    out.push_back(Problem(text + ", and standard input is " + DescriptorKindName(line.stdin_kind),
                          "no caller can be reached: have the BBS pass its socket (-H with its descriptor "
                          "specifier, socket I/O), or run the door as a stdio door with /FD"));
  }
}

// serial_error is an errno value, 0 when the device may be opened. It has a meaning here because
// GatherLineFacts looks at the device in just the case that leads to this function: no inherited
// line and no /FD.
void AddSerial(const CallFacts& call, const LineFacts& line, Findings& out) {
  const std::string port = "COM" + std::to_string(call.caller.ComPort);
  if (line.serial_error == 0) {
    out.push_back(Ok("line: " + port + ", the serial device " + line.serial_device));
    return;
  }
  out.push_back(
      Problem("line: " + port + ", the serial device " + line.serial_device + ": " + std::strerror(line.serial_error),
              "name the caller's device in the environment variable " + port + " (" + port +
                  "=/dev/ttyUSB0), let the door's user open it (the dialout group), or give /FD for a "
                  "stdio door"));
}

void AddProbe(const CallFacts& call, const LineFacts& line, Findings& out) {
  // Tests whether a probe was made at all, not its answer: without one there is nothing to report.
  // The answer is read by the dereference below.
  if (!line.probe_answered) return;
  if (*line.probe_answered) {
    out.push_back(Ok("the caller's terminal answered the ANSI probe"));
  } else if (call.caller.AnsiDetected == -1) {
    // Silence is no problem here, because the drop file's own word for ANSI is enough; it becomes
    // one when both sources fail.
    out.push_back(Ok("no answer to the ANSI probe; the drop file says ANSI"));
  } else {
    out.push_back(Problem("no answer to the ANSI probe, and the drop file says no ANSI",
                          "the game needs an ANSI terminal: callers with this set-up are sent back"));
  }
  if (line.inherited && line.inherited->kind == InheritedLine::kTelnetSocket && InheritedCarries(line)) {
    out.push_back(Ok("telnet: the door asked for binary transmission both ways and answers the caller's options"));
  }
}

// Tells the mounts whose locks other machines may not see. Any FUSE file system counts, whatever
// its options. For SMB it is nobrl, which stops byte-range locks from being sent to the server;
// for NFS it is nolock or a local_lock that covers POSIX locks. local_lock=flock is left out
// because it keeps just flock locks local.
bool LocksOnThisMachineOnly(const StorageFacts& s) {
  if (s.kind == StorageKind::kFuse) return true;
  if (s.kind == StorageKind::kSmb) return HasMountOption(s.options, "nobrl");
  if (s.kind != StorageKind::kNfs) return false;
  return HasMountOption(s.options, "nolock") || HasMountOption(s.options, "local_lock=all") ||
         HasMountOption(s.options, "local_lock=posix");
}

bool AcrossMachines(StorageKind kind) {
  return kind == StorageKind::kNfs || kind == StorageKind::kSmb || kind == StorageKind::kNetworkOther;
}

}  // namespace

// Reports in the order in which a call reads: command line, configuration, drop file, then the
// values found. Each step needs the one before, so the first failure ends the list.
Findings CheckCallFiles(const CallFacts& call) {
  Findings out;
  if (call.local_test) {
    out.push_back(Ok("local test call: no configuration file or drop file is read"));
    return out;
  }
  if (call.config.empty() && call.drop_file.empty()) {
    out.push_back(Problem("command line: no configuration file and no drop file named",
                          "start the door as the BBS does: knbox CONFIG-FILE, knbox -D DROP-FILE, or knbox LOCAL"));
    return out;
  }
  if (!call.config.empty()) out.push_back(ConfigFinding(call));
  // Without a readable configuration there may be no drop-file name, and drop_code is still 0;
  // going on would blame the drop file's name for the configuration's fault.
  if (call.config_failure) return out;
  const std::string name = "drop file " + call.drop_file;
  // Comes before the failure test because an unknown name leaves no format to read by, so the
  // sysop should hear about the name first.
  if (call.drop_code == 0) {
    out.push_back(Problem(name + ": not a name the door knows",
                          std::string("the name tells the format: it must end in ") + kKnownDropFiles));
    return out;
  }
  if (call.drop_failure) {
    out.push_back(Problem(name + ": " + call.drop_failure->reason, DropAdvice(call, call.drop_failure->code)));
    return out;
  }
  // Line 1 tells the two that BBSes mix up: a port for DOOR.SYS, a comm
  // type for DOOR32.SYS, whose number lines the reader found numbers in.
  std::string why;
  if (call.drop_code == kDoorSys) why = "; line 1 names a port (" + call.caller.ComPortText + "), not a comm type";
  if (call.drop_code == kDoor32Sys) {
    why = "; line 1 is a comm type (" + std::to_string(call.caller.Door32CommType) +
          "), not a port, and its number "
          "lines hold numbers";
  }
  out.push_back(Ok(name + ": " + DropFileKindName(call.drop_code) + ", by its name" + why));
  AddValues(call, out);
  // The returned list lives until the loop ends, so its findings can be moved out of it.
  for (Finding& f : CheckTimeLeft(call)) out.push_back(std::move(f));
  return out;
}

Findings CheckTimeLeft(const CallFacts& call) {
  // This function can also be called by itself, and without a caller read the record's minutes
  // mean nothing; the result is then empty rather than a false alarm.
  if (!CallFilesRead(call)) return {};
  const int minutes = call.caller.MinutesLeft;
  const std::string text = "time left: " + Minutes(minutes) + " (the drop file)";
  if (minutes <= 0) {
    return {Problem(text, "the door ends the call at once (his time has expired): the BBS must give the caller time")};
  }
  // Must stand before the plain more-than-a-day test, which would catch the same numbers. With
  // 1440 minutes to a day, 5400 in a DOOR32.SYS is over a day but 5400 / 60 = 90 minutes is
  // believable, so seconds are suspected. 90000 gives 1500, too long even as seconds, and falls
  // through to the next test, as 5400 from another kind of drop file does.
  if (call.caller.DropFileType == kDoor32Sys && minutes > kMinutesPerDay && minutes / 60 <= kSecondsMinutesMost) {
    return {
        Warning("time left: " + std::to_string(minutes) + ", plausible only as seconds (" + Minutes(minutes / 60) + ")",
                "WWIV writes seconds in DOOR32.SYS line 9; the door takes minutes, so its own limit ends no call: "
                "count on the BBS's limit, or start the door with DOOR.SYS")};
  }
  if (minutes > kMinutesPerDay) {
    return {Warning(text + ", more than a day", "the door's own time limit ends no call; the BBS's limits do")};
  }
  // An exact match, so a caller who really has this many minutes left gets the warning too; it is
  // a hint and not a fault.
  if (minutes == kFixedMinutes) {
    return {Warning(text + ", the number some BBSes (ENiGMA) write for every caller",
                    "the door's limit then says nothing about the caller's time: the BBS's own limits end a long "
                    "call")};
  }
  return {Ok(text)};
}

Findings CheckLine(const CallFacts& call, const LineFacts& line) {
  Findings out;
  if (call.local_test) {
    out.push_back(Ok("line: none, a local test call at this keyboard"));
    return out;
  }
  if (!CallFilesRead(call)) return out;
  const CallerRecord& c = call.caller;
  // True when the command line itself says where the caller is, or when a drop file's standard
  // input and output line has set fossil. It decides whether a drop file that says local is
  // believed.
  const bool named = call.fossil || call.options.handle.has_value();
  // DOOR32.SYS and BBSDEV.DRP say which line; WWIV says local for everybody.
  if (LineOfDropFile(c).kind == DropFileLine::Kind::kLocal) {
    const std::string kind = DropFileKindName(c.DropFileType);
    const std::string says = c.DropFileType == kDoor32Sys ? " (comm type 0)" : "";
    if (!named) {
      out.push_back(Warning("line: none: " + kind + " says a local call" + says,
                            "a caller who comes in over the network sees nothing: give /FD (stdio) or -H with the "
                            "socket (WWIV writes comm type 0 for every caller)"));
      return out;
    }
    // No return here, unlike the branch above: the named line is what the door will use, so it is
    // still judged below.
    out.push_back(Warning(kind + " says local" + says + ", the command line names the caller's line",
                          "the door plays a remote call on that line: the command line wins"));
  } else if (c.LocalMode != 0) {
    out.push_back(Ok("line: none, a local logon at the BBS's keyboard (the drop file)"));
    return out;
  }
  // An inherited descriptor goes before /FD, and the serial port is what remains. GatherLineFacts
  // chooses in the same order, and the two must stay in step, or AddSerial would judge a device
  // that was never looked at.
  if (line.inherited) {
    AddInherited(call, line, out);
  } else if (call.fossil) {
    out.push_back(StdioFinding(line));
  } else {
    AddSerial(call, line, out);
  }
  AddProbe(call, line, out);
  return out;
}

Findings CheckPlayDirectory(const PlayDirFacts& dir) {
  Findings out;
  const std::string name = "play directory " + dir.folder;
  // The lock test has to write a scratch file, so whether it could be done answers whether the
  // directory is writable. With done false, locks.error holds the errno of that attempt.
  if (!dir.locks.done) {
    out.push_back(Problem(name + ": cannot be written: " + std::strerror(dir.locks.error),
                          "the door keeps the game's files here: let the BBS's user write it, or mount it "
                          "read-write"));
  } else {
    out.push_back(Ok(name + ": writable"));
  }
  for (const ScreenFact& screen : dir.screens) {
    if (screen.why == 0) {
      out.push_back(Ok("screen " + screen.name + ": readable"));
    } else {
      out.push_back(Problem("screen " + screen.name + ": " + ReadReasonOfCode(screen.why),
                            "callers see \"File not found!\": copy the bundled screens (share/knbox) into the play "
                            "directory, or name the right file"));
    }
  }
  for (const PlayFileFact& f : dir.files) {
    // A file that is not there yet is no fault, so it gets no line.
    if (f.size < 0) continue;
    const int length = f.file.record_length;
    const std::string size = f.file.name + ": " + std::to_string(f.size) + " bytes";
    const char* damaged =
        "it is damaged (cut short, or written by something else): restore it from a backup, or "
        "remove it to start it anew";
    // A length of 0 means no fixed records, and testing it first also prevents a division by zero.
    // A 300-byte file of 128-byte records leaves 44 over and is reported as damaged; 256 bytes
    // pass here and still have to reach least_size.
    if (length > 0 && f.size % length != 0) {
      out.push_back(Problem(size + ", not a whole number of its " + std::to_string(length) + "-byte records", damaged));
    } else if (f.size < f.file.least_size) {
      out.push_back(Problem(size + ", less than the " + std::to_string(f.file.least_size) + " it holds", damaged));
    } else {
      out.push_back(Ok(size + (length > 0 ? ", " + std::to_string(f.size / length) + " records" : "")));
    }
  }
  // A negative figure means that the free space is not known; each branch below asks for room >=
  // 0, so nothing is said then.
  const int64_t room = dir.storage.free_bytes;
  const std::string free = "free space: " + std::to_string(room / 1024) + " KB";
  if (room >= 0 && room < kTooLittleRoom) {
    out.push_back(Problem(free, "a call cannot save its game: make room on that file system"));
  } else if (room >= 0 && room < kLittleRoom) {
    out.push_back(Warning(free, "little room for the game's files: make room on that file system"));
  } else if (room >= 0) {
    out.push_back(Ok("free space: " + std::to_string(room / (1024 * 1024)) + " MB"));
  }
  for (const std::string& open : dir.open_to_others) {
    out.push_back(Problem(open,
                          "another local user could change every caller's game; the door plays on, but run "
                          "the chmod"));
  }
  return out;
}

Findings CheckStorage(const PlayDirFacts& dir) {
  Findings out;
  const StorageFacts& s = dir.storage;
  const std::string where = "storage: " + (s.type.empty() ? std::string("?") : s.type) + " (" +
                            StorageKindName(s.kind) + ")" + (s.options.empty() ? "" : ", mounted " + s.options);
  if (s.kind == StorageKind::kUnknown) {
    out.push_back(
        Warning(where, "a file system the door does not know: the lock test says whether nodes may share it"));
  } else {
    out.push_back(Ok(where));
  }
  const LockTest& t = dir.locks;
  // The locks went untested because the directory could not be written, which CheckPlayDirectory
  // reports; a verdict on locks here would be a guess.
  if (!t.done) return out;
  const char* one_node = "locks do not hold: run one node on this directory";
  // Once done is true, the same error field means something else: the file system refused the lock
  // call itself.
  if (t.error != 0) {
    out.push_back(Problem(std::string(one_node) + " (the file system refuses them: " + std::strerror(t.error) + ")",
                          "nodes sharing it would lose players and scores: mount it with locking, or give each node a "
                          "directory of its own"));
  } else if (!t.second_refused || !t.let_go_on_death) {
    // Two things must hold for nodes to share files: a second process is refused a held lock, and
    // a lock goes away when its holder dies. If both fail, the text names the second process.
    out.push_back(Problem(std::string(one_node) + (t.second_refused ? " (a dead holder's lock was kept)"
                                                                    : " (a second process was granted a held lock)"),
                          "nodes sharing it would lose players and scores: give each node a directory of its own"));
  } else if (LocksOnThisMachineOnly(s)) {
    // The lock test can pass on such a mount, since it runs on this machine alone; the mount's
    // kind and options are what show that other machines are left out. So this goes before the
    // verdict on network file systems.
    out.push_back(Warning("locks hold on this machine only: run every node of this directory here",
                          "the mount keeps locks among this machine's processes (" + s.type +
                              "); nodes on other machines would not see them"));
  } else if (AcrossMachines(s.kind)) {
    out.push_back(Ok("locks hold across machines"));
  } else {
    out.push_back(Ok("locks hold: a file system of this machine"));
  }
  return out;
}

Findings CheckConsole(const ConsoleFacts& console, const std::string& program, int node, const std::string& folder) {
  const ConsoleLook& look = console.look;
  // The node in the sample command falls back to 1 when the call has no positive number, so that
  // the line can be typed as it stands.
  const std::string attach =
      "watch a call with " + program + " --attach " + std::to_string(node > 0 ? node : 1) + " --dir " + folder;
  if (look.device.empty()) {
    const std::string why = look.named == "none" ? " (KNBOX_CONSOLE=none)" : "";
    return {Ok("console: none" + why + ": the door runs headless", attach)};
  }
  const std::string term = console.term.empty() ? "TERM not set" : "TERM=" + console.term;
  const std::string text =
      "console: " + look.device + ", " + std::to_string(look.columns) + "x" + std::to_string(look.rows) + ", " + term;
  // Zero rows marks a device that could not be opened. It has to be caught before the size test,
  // where 0 would pass for a window that is too small.
  if (look.rows == 0)
    return {Warning("console: " + look.device + " cannot be opened", "name a terminal in KNBOX_CONSOLE, or none")};
  if (console.term.empty() || console.term == "dumb") {
    return {Warning(text, "the console needs a terminal that can position the cursor: set TERM (xterm, linux)")};
  }
  if (look.rows < kScreenRows || look.columns < kScreenColumns) {
    return {Warning(text, "the console wants 80x25: give its window a row (or more) and it shows the status line")};
  }
  return {Ok(text)};
}

Findings CheckSettings(const CallFacts& call) {
  Findings out;
  for (const SettingRow& row : SettingRows()) {
    const SettingValue& value = call.settings.Value(row.id);
    out.push_back(Ok(std::string(row.key) + " = " + value.text + " (" + value.where + ")"));
  }
  // The notes already begin with the name of their source, settings file or configuration, so they
  // are passed on unchanged. They follow the full list of values in force.
  for (const std::string& note : call.settings_notes) {
    out.push_back(Warning(note, "that line is left out: --help lists the settings and their ranges"));
  }
  return out;
}

}  // namespace knbox
