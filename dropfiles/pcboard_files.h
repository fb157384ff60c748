// The PCBoard files that the PCBOARD.SYS and USERS.SYS calls share:
// PCBOARD.SYS itself (one 128-byte record), the user file (400-byte
// records, one per user) and the caller log (64-byte lines).
#pragma once

#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"
// The field uses (kReadByPcboardSys, ...) these calls take.
#include "dropfiles/record_table.h"  // IWYU pragma: keep

namespace knbox {

// Reads PCBOARD.SYS at path into rec.PcboardSysRecord and the fields that
// call takes (use: kReadByPcboardSys or kReadByUsersSys). A blank connect
// rate ends the program at once, silently.
void ReadPcboardSysRecord(CallerRecord& rec, DropFileHost& host, const std::string& path, unsigned use);
// The record as read with the fields of a return to the BBS stored into it
// (use: kWrittenByPcboardSys or kWrittenByUsersSys), replacing the file.
void WritePcboardSysOnReturn(const CallerRecord& rec, DropFileHost& host, const std::string& path, unsigned use);
// After a logoff only the four flags and the sysop-next byte remain.
void WriteLoggedOffPcboardSys(const CallerRecord& rec, DropFileHost& host, const std::string& path);

// Reads the caller's user record (nothing when no user file is known).
void ReadUserFileRecord(CallerRecord& rec, unsigned use);
void WriteUserFileRecord(const CallerRecord& rec, DropFileHost& host);

// The four lines of a logoff (nothing when no caller log is known).
void AppendCallerLog(const CallerRecord& rec, DropFileHost& host);

}  // namespace knbox
