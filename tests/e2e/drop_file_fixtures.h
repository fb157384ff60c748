// Drop files as a BBS writes them, for whole-call tests.
#pragma once

#include <string>
#include <vector>

namespace knbox::e2e {

// The 52 lines of a DOOR.SYS for a caller on port (e.g. "COM2:") at rate.
inline std::vector<std::string> DoorSysLines(const std::string& port = "COM2:",
                                             const std::string& rate = "9600",
                                             int minutes_left = 60) {
  return {port,        rate,          "8",          "1",          "19200",
          "Y",         "N",           "Y",          "Y",          "John Doe",
          "Springfield", "555-1234",  "555-5678",   "SECRET",     "100",
          "5",         "01/15/95",    "3600",       std::to_string(minutes_left), "GR",
          "23",        "Y",           "1,2,3",      "1",          "12/31/99",
          "42",        "Z",           "3",          "7",          "100",
          "1000",      "01/01/70",    "C:\\BBS\\",  "C:\\BBS\\GEN\\", "Sam Sysop",
          "Johnny",    "00:00",       "Y",          "Y",          "N",
          "7",         "0",           "01/14/95",   "09:30",      "08:00",
          "99",        "1",           "50",         "60",         "A comment",
          "3",         "12"};
}

}  // namespace knbox::e2e
