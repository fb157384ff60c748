// Realistic PCBoard files for the tests: PCBOARD.SYS, a user file, a
// PCBOARD.DAT and USERS.SYS. Bytes the door does not know hold canary
// patterns, so a write that touches them shows.
#pragma once

#include <string>
#include <vector>

#include "services/record_file.h"
#include "tests/dropfiles/drop_file_support.h"

namespace knbox::testing {

// Neighbouring bytes differ and the pattern repeats only after 256 bytes, since 7 is odd. Seed 11
// starts 11, 18, 25. Two seeds that differ modulo 256 give different bytes at the same offset, so
// a shifted or misplaced copy shows.
inline std::string Canaries(size_t length, int seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

// A call of JOHN DOE on node 3, port 2, user record 2.
inline std::string PcboardSysBytes() {
  // Offsets count from 0. Bytes 0 to 65 are covered by fields without a gap; the canaries survive
  // at 66 to 79, 112 to 124 and 126 to 127.
  std::string r = Canaries(128, 11);
  PutText(r, 0, 2, "-1");
  PutText(r, 2, 2, " 0");
  PutText(r, 4, 2, "-1");
  PutText(r, 6, 2, " 0");
  PutText(r, 8, 1, " ");
  PutText(r, 9, 2, "-1");
  PutText(r, 11, 1, "Y");
  PutText(r, 12, 1, "U");
  PutText(r, 13, 5, "19200");
  PutText(r, 18, 5, "9600");
  PutInt16(r, 23, 2);
  PutText(r, 25, 15, "JOHN");
  PutText(r, 40, 12, "SECRET");
  // 865 is the 14:25 below in minutes, 14 * 60 + 25, so the two must be changed together.
  PutInt16(r, 52, 865);
  PutInt16(r, 54, 5);
  PutText(r, 56, 5, "14:25");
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

// The fields are the same for every seed, so records differ solely in the bytes between them. That
// difference is what reveals a record written to the wrong place.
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
  PutText(r, 185, 6, "991231");
  return r;
}

// Three users; the caller is the second.
inline std::string UserFileBytes() {
  return UserRecordBytes(1) + UserRecordBytes(2) + UserRecordBytes(3);
}

inline std::vector<std::string> PcboardDatLines(const std::string& users,
                                                const std::string& caller_log,
                                                const std::string& line78 = "0") {
  std::vector<std::string> lines;
  for (int k = 1; k <= 119; ++k) lines.push_back("PCBOARD LINE " + std::to_string(k));
  lines[28] = users;
  lines[29] = caller_log;
  lines[77] = line78;
  return lines;
}

// USERS.SYS record 1 of JOHN DOE (285 bytes from version 1500 on).
inline std::string UsersSysBytes(int16_t version) {
  // The two extra fields at 258 and 259 take 1 + 26 bytes, which brings 258 to 285. They are
  // filled in below only when the record has room for them.
  std::string r = Canaries(version >= 1500 ? 285 : 258, 29);
  PutInt16(r, 0, version);
  PutByte(r, 39, 0);
  PutText(r, 40, 26, "JOHN DOE");
  PutText(r, 66, 25, "SPRINGFIELD, IL");
  PutText(r, 91, 13, "SECRET");
  PutText(r, 104, 14, "217-555-3434");
  PutText(r, 118, 14, "217-555-1212");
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
  PutText(r, 158, 31, "Plays dice");
  PutInt16(r, 220, 20);
  PutInt16(r, 222, 12345);
  // Several values from here on repeat their own offset, such as 226 at 226 and 228228 at 228, so
  // a read from the wrong place gives a telling number.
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
