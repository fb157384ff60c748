// What every line-oriented drop-file reader shares: reading the file's first
// lines into a table, and the conversions the formats have in common (the
// serial port of a port text, the logon minute, today's short date).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"

namespace knbox {

// Checks that DropFilePath exists (the host's notice and error 53 at
// location otherwise), then reads up to count whole lines, trimmed when
// trim is set. Lines the file does not have are empty. Records in
// DropLineEnd the line end the file used, so it is written back alike.
std::vector<std::string> ReadDropLines(CallerRecord& rec, DropFileHost& host, int location, size_t count, bool trim);
// The same, but only the lines the file has (at most most), for a format
// that must have an exact number of them.
std::vector<std::string> ReadPresentDropLines(CallerRecord& rec, DropFileHost& host, int location, size_t most,
                                              bool trim);

// The serial port a port text names: "COM2:" and a bare "2" both give 2.
// Anything that names no port gives 0.
int16_t PortNumberOf(const std::string& port_text);
// ComPort from ComPortText; a port outside 1 to 15 makes the call local.
void TakeComPort(CallerRecord& rec);

// LogonMinute from LogonTime "hh:mm".
void TakeLogonMinute(CallerRecord& rec);
// LogonTime from a logon-time line (its first five characters, trimmed),
// then LogonMinute.
void TakeLogonTimeText(CallerRecord& rec, const std::string& line);
// LogonTime is the time now (hh:mm), for formats that give none.
void SetLogonNow(CallerRecord& rec, DropFileHost& host);

// The time now as "hh:mm".
std::string HhMmNow(DropFileHost& host);
// Today as "mm-dd-yy".
std::string ShortDateNow(DropFileHost& host);

}  // namespace knbox
