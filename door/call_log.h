// The sysop's words about a call: the call log's line when a call starts
// and when it ends, and the one plain line that names a failure with its
// file or device, which goes to the call log and to standard error (the
// Door's part, door.h "Call log", sends them). The log is <short name>.LOG
// in the play directory, one line per event:
//
//   2026-12-22 10:00:00 node 1: call from John Doe, DOOR.SYS, 60 minutes left
//   2026-12-22 10:12:30 node 1: the sysop gave 5 minutes to the caller; BBSDEV.DRP is not written back, ...
//   2026-12-22 10:12:30 node 1: call from John Doe ended after 12 minutes: quit
//   2026-12-22 10:00:00 node 1: drop file /srv/bbs/node1/DOOR.SYS: not found (error 53)
//
// The time stamps sort and grep by date. The length of a call is the
// door's own, whatever logon time the drop file gave. The caller's
// password never appears; his name is the shown one, its control bytes
// blanks. The sysop may have each line go to the system log as well.
#pragma once

#include <string>
#include <string_view>

#include "door/door_state.h"
#include "services/clock.h"
#include "services/shown_text.h"

namespace knbox {

// "KNBOX.LOG" for the short name "KNBOX".
std::string CallLogName(std::string_view short_name);

// How a line reaches the log: to_syslog sends it, without the stamp, to
// the system log too; create makes the log where there is none yet (a
// command-line mistake is added only to a play directory's existing log,
// never left as a new file wherever the sysop stood).
struct LogWay {
  bool to_syslog = false;
  bool create = true;
};

// Appends the stamped line to the log of the program of short_name in the
// current directory; nothing without a short name. False when the line was
// not written.
bool AppendToCallLog(std::string_view short_name, const ClockReading& now, const std::string& text, LogWay way = {});

// "yyyy-mm-dd hh:mm:ss", the stamp each log line starts with.
std::string LogStamp(const ClockReading& now);

// "node 1: " before a line about a node; nothing while the node is unknown (0).
std::string NodePrefix(int node);

std::string CallStartText(int node, const ShownText& name, std::string_view kind, int minutes_left);
// The sysop's time change (minutes given, negative when taken) on a call
// whose drop file of kind is not written back.
std::string TimeChangeText(int node, int minutes_given, std::string_view kind);
// how: HowCallEnded's words; seconds: how long the call lasted (whole
// minutes are logged).
std::string CallEndText(int node, const ShownText& name, std::string_view how, int64_t seconds);
// "quit", "carrier lost", ...; for kError "error 53, /srv/bbs/USER.DAT"
// (detail: the file), for kSignal "signal SIGHUP" (detail: its name).
std::string HowCallEnded(CallEnd end, int code = 0, std::string_view detail = {});

// "node 1: drop file /srv/bbs/DOOR.SYS: not found (error 53)": what failed,
// the file or device (may be empty), what was wrong with it, and the error
// code (none when 0).
std::string FailureText(int node, std::string_view what, std::string_view subject, std::string_view reason, int code);

// What an error code says about a file, in plain words ("not found").
std::string ReasonOfCode(int code);
// The same for a file the door only reads (WhyNotReadable's codes): 75 is
// then a name that is no regular file, such as a folder.
std::string ReadReasonOfCode(int code);

}  // namespace knbox
