/*
 * Builds the lines that tell the sysop how a call went, and sends them. The free functions only
 * compose text, apart from AppendToCallLog, which writes it; the Door's methods supply the caller,
 * node, clock and settings. A failure passes from TellFailure through TellSysop to WriteCallLog,
 * and is also queued in sysop_lines_. LogCallStart and LogCallEnd are a pair joined by
 * state.CallLogged: an end is logged only after a start.
 */
#include "door/call_log.h"

#include <array>

#include "door/door.h"
#include "dropfiles/drop_files.h"
#include "services/failure.h"
#include "services/files/dos_path.h"
#include "services/files/file_io.h"
#include "services/sysop_notice.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

struct EndWords {
  CallEnd end;
  std::string_view words;
};

// HowCallEnded searches this table by value, so the order of entries is free. An end without an
// entry would be logged with no words, so a new CallEnd needs one here and the array's size
// raised.
constexpr std::array<EndWords, 13> kEndWords = {{
    {CallEnd::kQuit, "quit"},
    {CallEnd::kLogOff, "log-off"},
    {CallEnd::kCarrierLost, "carrier lost"},
    {CallEnd::kSignal, "signal"},
    {CallEnd::kTimeExpired, "time expired"},
    {CallEnd::kKeyboardTimeout, "keyboard time-out"},
    {CallEnd::kSysop, "ended by the sysop"},
    {CallEnd::kNoAnsi, "no ANSI terminal"},
    {CallEnd::kNoConnection, "no caller's connection on standard input and output (/FD)"},
    {CallEnd::kAlreadyPlaying, "refused: already playing on another node"},
    {CallEnd::kNoGamesToday, "refused: no games left today"},
    {CallEnd::kBrokeToday, "refused: no cash left today"},
    {CallEnd::kError, "error"},
}};

struct CodeWords {
  int code;
  std::string_view words;
};

// Codes that need plainer words than ErrorText gives; ReasonOfCode falls back to ErrorText for a
// code not listed.
constexpr std::array<CodeWords, 8> kCodeWords = {{
    {kFileNotFound, "not found"},
    {kPathNotFound, "its folder does not exist"},
    {kPermissionDenied, "permission denied"},
    {kPathFileAccessError, "cannot be written (read-only or in use)"},
    {kDiskFull, "disk full"},
    {kInputPastEnd, "ends too early"},
    {kTypeMismatch, "not of its format"},
    {kBadFileName, "bad file name"},
}};

std::string Minutes(int minutes) { return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes"); }

// Whether two names, resolved, are one file; names are upper-cased on the
// way in, so letter case does not count.
bool SameName(const std::string& resolved, const std::string& name) {
  // The first argument must already be absolute; only the second is resolved here. An empty name,
  // such as a configuration file that was not given, matches nothing.
  return !name.empty() && UpperCase(resolved) == UpperCase(AbsoluteDosPath(name));
}

// WhatFailed returns this and TellFailure compares with it to add its hint, so both must use the
// one constant.
constexpr std::string_view kConfigurationFile = "configuration file";

// The view points at string literals and so outlives the call; the file is a copy of its own.
struct FailedThing {
  std::string_view what;
  std::string file;  // as resolved, from the root
};

// What the file or device a failure names is to the door.
FailedThing WhatFailed(const std::string& subject, const std::string& drop_file, const std::string& config,
                       const std::string& device) {
  // The tests run in order: a file that is both drop file and configuration file is called the
  // drop file. With no subject the failure has no file to show.
  if (subject.empty()) return {"run-time failure", ""};
  const std::string file = AbsoluteDosPath(subject);
  if (SameName(file, drop_file)) return {"drop file", file};
  // A missing configuration file keeps the letters the sysop typed.
  if (SameName(file, config)) return {kConfigurationFile, AbsoluteDosPath(config)};
  // The device is compared as spelt, not resolved, and is tested after the two known files.
  // Anything left is a plain file, shown by its absolute path.
  if (subject == device) return {"serial device", subject};
  return {"file", file};
}

}  // namespace

std::string CallLogName(std::string_view short_name) { return Trim(short_name) + ".LOG"; }

// The log is named after the program; before the program has named itself
// there is none. A log that cannot be written loses the line: standard
// error still has it.
bool AppendToCallLog(std::string_view short_name, const ClockReading& now, const std::string& text, LogWay way) {
  // A blank name would otherwise make a log called just ".LOG".
  if (Trim(short_name).empty()) return false;
  const bool written = AppendLogLine(CallLogName(short_name), LogStamp(now) + " " + text, way.create);
  // Sent whether or not the file could be written; the result speaks for the file alone.
  if (way.to_syslog) SendToSystemLog(LowerCase(Trim(short_name)), text);
  return written;
}

std::string LogStamp(const ClockReading& now) { return IsoDateText(now) + " " + TimeText(now); }

std::string NodePrefix(int node) { return node > 0 ? "node " + std::to_string(node) + ": " : ""; }

std::string CallStartText(int node, const ShownText& name, std::string_view kind, int minutes_left) {
  return NodePrefix(node) + "call from " + Trim(name.Text()) + ", " + std::string(kind) + ", " + Minutes(minutes_left) +
         " left";
}

std::string CallEndText(int node, const ShownText& name, std::string_view how, int64_t seconds) {
  // Part minutes are dropped: 750 seconds give 12 minutes, 59 give 0. A clock set back during the
  // call can make the seconds negative, which also counts as 0.
  const int minutes = seconds > 0 ? static_cast<int>(seconds / 60) : 0;
  return NodePrefix(node) + "call from " + Trim(name.Text()) + " ended after " + Minutes(minutes) + ": " +
         std::string(how);
}

std::string TimeChangeText(int node, int minutes_given, std::string_view kind) {
  // The sign picks the words and the number is shown without it: -5 reads "took 5 minutes from the
  // caller", 5 reads "gave 5 minutes to the caller".
  const std::string minutes = Minutes(minutes_given < 0 ? -minutes_given : minutes_given);
  return NodePrefix(node) + "the sysop " + (minutes_given < 0 ? "took " : "gave ") + minutes +
         (minutes_given < 0 ? " from" : " to") + " the caller; " + std::string(kind) +
         " is not written back, so the BBS does not see it";
}

std::string HowCallEnded(CallEnd end, int code, std::string_view detail) {
  std::string words;
  for (const EndWords& entry : kEndWords) {
    if (entry.end == end) words = entry.words;
  }
  if (end == CallEnd::kSignal) return words + " " + std::string(detail);
  if (end != CallEnd::kError) return words;
  // Only kError gets this far. Code 53 with a file gives "error 53, " and the file's name; without
  // detail it stays "error 53".
  words += " " + std::to_string(code);
  if (!detail.empty()) words += ", " + std::string(detail);
  return words;
}

std::string FailureText(int node, std::string_view what, std::string_view subject, std::string_view reason, int code) {
  std::string text = NodePrefix(node) + std::string(what);
  if (!subject.empty()) text += " " + std::string(subject);
  text += ": " + std::string(reason);
  if (code != 0) text += " (error " + std::to_string(code) + ")";
  return text;
}

std::string ReasonOfCode(int code) {
  for (const CodeWords& entry : kCodeWords) {
    if (entry.code == code) return std::string(entry.words);
  }
  return ErrorText(code);
}

std::string ReadReasonOfCode(int code) {
  return code == kPathFileAccessError ? "not a regular file" : ReasonOfCode(code);
}

// --- The Door's part: sending the lines ---

bool Door::StderrIsCallersLine() const {
  // Collects each descriptor that may lead to the caller: the line's own, standard input and
  // output where they may be the line or FOSSIL mode is on, the handle from the options, and the
  // one the drop file names. Standard error matching one of them would put the sysop's lines on
  // the caller's screen.
  std::vector<int> fds = {line_.PollFd()};
  if (state.StdioMayBeLine || state.FossilMode != 0) fds.insert(fds.end(), {0, 1});
  if (state.Options.handle) fds.push_back(*state.Options.handle);
  const DropFileLine said = LineOfDropFile(caller);
  if (said.kind == DropFileLine::Kind::kSocket || said.kind == DropFileLine::Kind::kSerial) fds.push_back(said.fd);
  return StderrIsOneOf(fds);
}

bool Door::WriteCallLog(const std::string& text, bool create) {
  return AppendToCallLog(state.ShortName, clock_.Now(), text,
                         {.to_syslog = settings.Yes(Setting::kSyslog), .create = create});
}

void Door::TellSysop(const std::string& text, bool create_log) {
  WriteCallLog(text, create_log);
  // Asked again for every line and only ever set here, so one yes stays even if a later line gets
  // a no.
  if (StderrIsCallersLine()) stderr_was_line_ = true;
  const std::string program = LowerCase(Trim(state.ShortName));
  // The line is queued here, not printed. The program's name leads it only in the queue; the log's
  // line goes without.
  sysop_lines_.push_back((program.empty() ? "" : program + ": ") + text);
}

void Door::TellNodeLines(const std::vector<std::string>& lines, const std::string& lead) {
  for (const std::string& line : lines) TellSysop(NodePrefix(caller.NodeNumber) + lead + line);
}

void Door::TellFailure(int code, const std::string& subject, const std::string& detail) {
  const FailedThing failed = WhatFailed(subject, caller.DropFilePath, state.ConfigPath, line_.LastOpenFailure().device);
  std::string reason = detail.empty() ? ReasonOfCode(code) : detail;
  // A configuration file that ends too early gets the list of what it must hold, since the bare
  // reason does not tell the sysop which lines are lacking.
  if (failed.what == kConfigurationFile && code == kInputPastEnd) {
    reason += ": it needs the drop file, the BBS's name and the sysop's two names, then the game's six settings";
  }
  TellSysop(FailureText(caller.NodeNumber, failed.what, failed.file, reason, code));
}

// A call log that is a symbolic link is never written through (another
// user may have planted it): no call is played until the sysop sees to it.
void Door::LogCallStart() {
  const std::string kind = LocalTestCall() ? "local test call" : DropFileKindName(caller.DropFileType);
  const std::string log = CallLogName(state.ShortName);
  // The link is looked for only after the write has failed. A log that fails for another reason,
  // such as a full disk, does not stop the call.
  if (!WriteCallLog(CallStartText(caller.NodeNumber, shown.FullName, kind, caller.MinutesLeft)) &&
      IsSymbolicLink(log)) {
    FailAsLink(log);
  }
  // Set even when the start line was lost, so the end line is still tried.
  state.CallLogged = true;
}

void Door::LogCallEnd(const std::string& how) {
  if (!state.CallLogged) return;
  // Cleared before anything is written, so a second call returns at once and the call gets one end
  // line.
  state.CallLogged = false;
  TimeAccounting();
  // A drop file that is not written back cannot carry the sysop's change
  // to the BBS; the log at least has it.
  const std::string kind = DropFileKindName(caller.DropFileType);
  // No line when the time was not changed, or when the drop file's kind has no name to put in it.
  if (state.TimeAdjust != 0 && !kind.empty() && !DropFileWrittenBack(caller.DropFileType)) {
    // TimeAdjust counts minutes taken as positive, while TimeChangeText wants minutes given, hence
    // the minus: -5 is logged as "gave 5 minutes".
    WriteCallLog(TimeChangeText(caller.NodeNumber, -state.TimeAdjust, kind));
  }
  WriteCallLog(CallEndText(caller.NodeNumber, shown.FullName, how, SecondsBetween(state.StartReading, clock_.Now())));
}

}  // namespace knbox
