// The drop files every test, benchmark and fuzz seed starts a call from, as
// a BBS writes them. The text formats are lists of lines (FileOfLines makes
// the file); the PCBoard formats are the bytes of their records.
//
// One caller throughout: John Doe of Springfield on COM2 at 9600 bit/s,
// node 3 where the format carries a node, logged on at 09:30 with an hour
// left. In the PCBoard records every byte no field holds is a canary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "services/files/record_file.h"

namespace knbox::testing {

// A record whose drop file is path, as the start-up leaves it.
inline CallerRecord RecordFor(const std::string& path) {
  CallerRecord rec;
  rec.DropFilePath = path;
  return rec;
}

// The text of a file of these lines, each ended by line_end.
inline std::string FileOfLines(const std::vector<std::string>& lines, const std::string& line_end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

// The lines of a file (a last line without its end counts too).
inline std::vector<std::string> LinesOfFile(const std::string& text, const std::string& line_end = "\r\n") {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(line_end, start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return lines;
}

// The 52 lines of a DOOR.SYS for a caller on port (e.g. "COM2:") at rate.
inline std::vector<std::string> DoorSysLines(const std::string& port = "COM2:", const std::string& rate = "9600",
                                             int minutes_left = 60) {
  return {port,
          rate,
          "8",
          "1",
          "19200",
          "Y",
          "N",
          "Y",
          "Y",
          "John Doe",
          "Springfield",
          "555-1234",
          "555-5678",
          "SECRET",
          "100",
          "5",
          "01/15/95",
          "3600",
          std::to_string(minutes_left),
          "GR",
          "23",
          "Y",
          "1,2,3",
          "1",
          "12/31/99",
          "42",
          "Z",
          "3",
          "7",
          "100",
          "1000",
          "01/01/70",
          "C:\\BBS\\",
          "C:\\BBS\\GEN\\",
          "Sam Sysop",
          "Johnny",
          "00:00",
          "Y",
          "Y",
          "N",
          "7",
          "0",
          "01/14/95",
          "09:30",
          "08:00",
          "99",
          "1",
          "50",
          "60",
          "A comment",
          "3",
          "12"};
}

// DORINFO1.DEF: BBS and sysop, port, rate line, names, graphics, level, minutes.
inline std::vector<std::string> DorInfoLines() {
  return {"TEST BBS", "SAM", "SYSOP", "COM2", "9600 BAUD,N,8,1", "0", "JOHN", "DOE", "SPRINGFIELD",
          "1",        "100", "60",    "-1"};
}

// CALLINFO.BBS: the rate as code 3 (9600), 30 minutes used since the 09:30 logon.
inline std::vector<std::string> CallInfoLines() {
  return {"John Doe", "3",        "Springfield", "100",   "60",      "COLOR",   "SECRET",  "42",       "30",
          "line 10",  "09:30 am", "1,2,3",       "3",     "1000",    "50",      "7",       "555-1234", "01/14/95",
          "Y",        "Z",        "01/10/95",    "5",     "23",      "line 24", "3",       "7",        "line 27",
          "NORMAL",   "COM2",     "01/01/70",    "19200", "line 32", "MNP/V42", "line 34", "3",        "line 36"};
}

// SFDOORS.DAT: numbers for the port, the minutes and the logon second
// (34200 is 09:30); no 33rd line.
inline std::vector<std::string> SfDoorsLines() {
  return {"42",      "John Doe", "SECRET",  "John",    "9600", "2",       "60",       "1",
          "line 9",  "TRUE",     "100",     "3",       "7",    "90",      "34200",    "5",
          "line 17", "line 18",  "line 19", "line 20", "TRUE", "line 22", "line 23",  "3",
          "0",       "3",        "1000",    "50",      "100",  "200",     "555-1234", "Springfield"};
}

// TRIBBS.SYS: 18 lines, kept untrimmed by the door.
inline std::vector<std::string> TriBbsLines() {
  return {"42",       "John Doe", "SECRET", "100",  "N",     "Y",       "60", "555-1234", "Springfield",
          "01/01/70", "3",        "2",      "9600", "19200", "line 15", "Y",  "Tri BBS",  "Sam Sysop"};
}

// USERINFO.DAT, beside a DOOR.SYS: 45 minutes left where DOOR.SYS says 60.
inline std::vector<std::string> UserInfoLines() {
  return {"John Doe", "9600", "line 3",  "Y",       "Y",  "09:30 01/15/95", "line 7", "45",
          "line 9",   "10",   "11",      "line 12", "13", "line 14",        "Johnny", "N",
          "17",       "18",   "01/10/95"};
}

// BBSDEV.DRP as a BBS writes it for a caller on standard input and output
// with no time limit; logoff: line 11 (an RFC 3339 time stamp, or empty).
inline std::vector<std::string> BbsDevLines(const std::string& logoff = "") {
  return {"1.0",    "stdio", "",           "John Doe",          "u-7f3a",    "80", "25", "Y", "N", "", logoff,
          "IBM437", "en-US", "ENiGMA 0.5.0", "The Knuckle Board", "Sam Sysop", "40", "3",  "N"};
}

// GTUSER.BBS: level letter, names, an unused field, locked and connect
// rates, ANSI, last call, two minute figures, the logon time.
inline std::string GtUserLine() { return "A John Doe X 19200,9600 ANSI 01/15/95 60 45 09:30"; }

// Bytes no field holds: a pattern of its own, so a byte written out of
// place shows.
inline std::string Canaries(size_t length, int seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

// PCBOARD.SYS of JOHN DOE on node 3, port 2, user record 2, logged on at
// 09:30 with 5 minutes used and 60 left: display on, printer off, page
// bell on, alarm off, no sysop-next mark, error-correcting, graphics, a
// 100K download limit, conference 3, language ENG.
inline std::string PcboardSysBytes() {
  std::string r = Canaries(128, 11);
  PutText(r, 0, 8, "-1 0-1 0");
  PutText(r, 8, 1, " ");
  PutText(r, 9, 2, "-1");
  PutText(r, 11, 1, "Y");
  PutText(r, 12, 1, "U");
  PutText(r, 13, 5, "19200");
  PutText(r, 18, 5, "9600");
  PutInt16(r, 23, 2);
  PutText(r, 25, 15, "JOHN");
  PutText(r, 40, 12, "SECRET");
  PutInt16(r, 52, 570);
  PutInt16(r, 54, 5);
  PutText(r, 56, 5, "09:30");
  PutInt16(r, 61, 90);
  PutInt16(r, 63, 100);
  PutByte(r, 65, 3);
  PutText(r, 80, 4, "ENG");
  PutText(r, 84, 25, "JOHN DOE");
  PutInt16(r, 109, 60);
  PutByte(r, 111, 3);
  PutText(r, 125, 1, "2");
  return r;
}

// A 400-byte record of the PCBoard user file: the caller's account, every
// other byte a canary of its seed, so that a record written in another's
// place shows too.
inline std::string UserRecordBytes(int seed) {
  std::string r = Canaries(400, seed);
  PutText(r, 25, 24, "SPRINGFIELD, IL");
  PutText(r, 61, 13, "217-555-3434");
  PutText(r, 74, 13, "217-555-1212");
  PutText(r, 87, 6, "950115");
  PutText(r, 98, 1, "Y");
  PutText(r, 99, 1, "Z");
  PutText(r, 101, 6, "950114");
  PutByte(r, 107, 100);
  PutInt16(r, 108, 57);
  PutByte(r, 110, 23);
  PutInt16(r, 111, 10);
  PutInt16(r, 113, 20);
  PutText(r, 123, 30, "Nice guy");
  PutInt16(r, 183, 20);
  PutText(r, 185, 6, "251231");
  return r;
}

// The PCBoard user file: three records; the caller is the second.
inline std::string UserFileBytes() { return UserRecordBytes(1) + UserRecordBytes(2) + UserRecordBytes(3); }

// PCBOARD.DAT: 119 lines; line 29 the user file, line 30 the caller log,
// line 78 the sysop-next switch.
inline std::vector<std::string> PcboardDatLines(const std::string& users, const std::string& caller_log,
                                                const std::string& line78 = "0") {
  std::vector<std::string> lines;
  for (int k = 1; k <= 119; ++k) lines.push_back("PCBOARD LINE " + std::to_string(k));
  lines[28] = users;
  lines[29] = caller_log;
  lines[77] = line78;
  return lines;
}

// How USERS.SYS pads its texts: current BBS software pads them with NUL
// bytes, older software with spaces. The alias is space-padded either way.
enum class Padding { kSpaces, kNuls };

// USERS.SYS record 1 of JOHN DOE in the form its version word selects:
// 258 bytes below 1500, 285 with the alias from 1500 on. Its account
// differs from the user file's wherever USERS.SYS is the one the door
// writes there.
inline std::string UsersSysBytes(int16_t version, Padding texts = Padding::kSpaces) {
  std::string r = Canaries(version >= 1500 ? 285 : 258, 29);
  auto text = [&](size_t offset, size_t width, const std::string& value) {
    if (texts == Padding::kNuls) {
      r.replace(offset, width, std::string(width, '\0'));
      r.replace(offset, value.size(), value);
    } else {
      PutText(r, offset, width, value);
    }
  };
  PutInt16(r, 0, version);
  PutByte(r, 39, 0);
  text(40, 26, "JOHN DOE");
  text(66, 25, "SPRINGFIELD, IL");
  text(91, 13, "SECRET");
  text(104, 14, "217-555-3434");
  text(118, 14, "217-555-1212");
  PutInt16(r, 132, 30000);
  PutText(r, 134, 6, "13:00 ");
  PutByte(r, 140, 1);
  PutText(r, 141, 1, "Z");
  PutInt16(r, 145, 110);
  PutInt16(r, 147, 58);
  PutByte(r, 149, 24);
  PutInt16(r, 150, 11);
  PutInt16(r, 152, 21);
  PutText(r, 154, 4, std::string("\x01\x02\x03\x04", 4));
  text(158, 31, "Plays dice");
  PutInt16(r, 220, 20);
  PutInt16(r, 222, 12345);
  PutInt16(r, 226, 226);
  PutInt32(r, 228, 228228);
  PutText(r, 232, 4, "ABCD");
  PutByte(r, 236, 236);
  PutInt32(r, 250, 250250);
  PutInt32(r, 254, 17);
  if (r.size() == 285) {
    PutText(r, 258, 1, "1");
    PutText(r, 259, 26, "DICEMAN");
  }
  return r;
}

}  // namespace knbox::testing
