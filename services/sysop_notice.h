// Where a line for the sysop goes besides his screen: appended to the call
// log in one write, so lines of nodes sharing the log never interleave,
// to standard error unless that is the caller's line (a door run over stdio
// often has its standard error on the caller's pseudo-terminal or socket),
// and to the system log when the sysop asks for it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace knbox {

// Appends line and a line end to the file at path (created when missing,
// unless create is false) in one write; false when the file cannot be
// opened or written (a line a full disk cut short is taken back off again).
// The file is opened for each line, so it may be renamed or cut between
// lines, and never through a symbolic link: another user who may write the
// play directory could point one anywhere.
bool AppendLogLine(const std::string& path, std::string_view line, bool create = true);

// True when standard error is the same open file (device and inode) as one
// of fds; descriptors that are not open are passed over.
bool StderrIsOneOf(std::span<const int> fds);

// Writes line and a line end to standard error.
void WriteStderrLine(std::string_view line);

// Sends line to the system log (syslog, which journald also reads) as a
// notice of program.
void SendToSystemLog(const std::string& program, std::string_view line);

}  // namespace knbox
