// GTUSER.BBS: one line of space-separated fields, read only. The serial
// port and node come from the configuration instead.
//
//   <level char> <first> <last> <?> <locked,connect rate> <graphics> <date>
//   <minutes> <minutes> ... <hh:mm>
#include <algorithm>
#include <array>
#include <string_view>

#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "services/clock.h"
#include "services/failure.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

constexpr int kLocation = 45;
constexpr std::string_view kLevelChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// "0" gives 62, "z" gives 1, anything else 63.
int32_t SecurityLevelOf(char c) {
  const size_t position = kLevelChars.find(c);
  return position == std::string_view::npos ? 63 : 62 - static_cast<int32_t>(position);
}

// The positions of the first nine spaces; the seventh is looked for from
// two characters after the sixth. A line with fewer cannot be split.
std::array<size_t, 10> SpacesOf(const std::string& line) {
  std::array<size_t, 10> spaces{};
  for (size_t k = 1; k < spaces.size(); ++k) {
    const size_t from = k == 1 ? 0 : spaces[k - 1] + (k == 7 ? 2 : 1);
    spaces[k] = from < line.size() ? line.find(' ', from) : std::string::npos;
    if (spaces[k] == std::string::npos) Fail(kIllegalFunctionCall);
  }
  return spaces;
}

// Field k (2 to 9) lies between spaces k - 1 and k.
std::string FieldOf(const std::string& line, const std::array<size_t, 10>& spaces, size_t k) {
  return Trim(line.substr(spaces[k - 1] + 1, spaces[k] - spaces[k - 1] - 1));
}

void TakeRates(CallerRecord& rec, const std::string& rates) {
  const size_t comma = rates.find(',');
  if (comma == std::string::npos) {
    rec.BaudRate = rates;
  } else {
    rec.LockedRate = TrimLeft(rates.substr(0, comma));
    rec.BaudRate = TrimRight(rates.substr(comma + 1));
  }
  if (Contains(rates, "LOCAL")) rec.BaudRate = "LOCAL";
}

// Fields 2 to 9 and the logon time at the end of the line; gives the
// smaller of the two minute figures.
int32_t TakeFields(CallerRecord& rec, const std::string& line) {
  const std::array<size_t, 10> spaces = SpacesOf(line);
  rec.FirstName = FieldOf(line, spaces, 2);
  rec.LastName = FieldOf(line, spaces, 3);
  if (rec.LastName == ";") rec.LastName = " ";
  TakeRates(rec, FieldOf(line, spaces, 5));
  if (FieldOf(line, spaces, 6) == "ANSI") rec.AnsiGraphics = -1;
  rec.LastCallDate = FieldOf(line, spaces, 7);
  rec.FullName = rec.FirstName + " " + rec.LastName;
  rec.LogonTime = Right(line, 5);
  TakeLogonMinute(rec);
  return std::min(Int16Of(FieldOf(line, spaces, 8)), Int16Of(FieldOf(line, spaces, 9)));
}

// Minutes since the logon; a call that began before midnight counts on.
int32_t MinutesSinceLogon(const CallerRecord& rec, DropFileHost& host) {
  const ClockReading now = host.Now();
  const int32_t elapsed = now.MinuteOfDay() - rec.LogonMinute;
  return elapsed < 0 ? elapsed + kMinutesPerDay : elapsed;
}

}  // namespace

void ReadGtUser(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kGtUserBbs;
  host.CheckDropFile(rec.DropFilePath, kLocation);
  const std::string line = Trim(TextReader::Open(rec.DropFilePath).ReadLine());
  if (line.empty()) Fail(kIllegalFunctionCall);
  rec.SecurityLevel = SecurityLevelOf(line[0]);
  const int32_t minutes = TakeFields(rec, line);
  rec.MinutesLeft = ToInt16(minutes - MinutesSinceLogon(rec, host));
  rec.ScreenDisplay = -1;
}

}  // namespace knbox
