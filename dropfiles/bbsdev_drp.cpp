// BBSDEV.DRP 1.x: exactly 19 lines of UTF-8 without a byte-order mark,
// ending in CR LF (LF alone is taken too). Read only: the BBS deletes the
// file after the call, and none of its lines is one the door changes.
//
//    1  format version: 1.0 (any 1.x is read)
//    2  comm type: local, stdio, socket or serial (winserial, uart and
//       fossil mean nothing on Linux and are refused)
//    3  comm parameter: empty for local and stdio; for socket and serial
//       the number of the descriptor the door inherits
//    4  alias: the name the caller plays under
//    5  unique user key (not used)
//    6  screen width
//    7  screen height
//    8  ANSI: Y or N
//    9  RIP: Y or N (not used)
//   10  CTerm version, or empty (not used)
//   11  forced logoff, an RFC 3339 time stamp (2026-12-22T11:30:00-05:00);
//       empty when the BBS sets no limit
//   12  character set of the terminal data, an IANA name (IBM437, UTF-8)
//   13  language, a BCP 47 tag (not used: the game speaks English)
//   14  BBS software and version (not used)
//   15  BBS name
//   16  sysop name
//   17  access level: a number, or sysop (255) or cosysop (254)
//   18  node number
//   19  Y or N: a local sysop display asked for (not used: the door's
//       console is whatever the sysop gives it)
//
// The texts are UTF-8 and kept as CP437, the door's own set, like every
// other drop file's.
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_table.h"
#include "services/clock.h"
#include "services/failure.h"
#include "services/file_descriptor.h"
#include "services/number_text.h"
#include "services/shown_text.h"
#include "services/text_helpers.h"
#include "services/utf8_text.h"

namespace knbox {

namespace {

using R = CallerRecord;

constexpr int16_t kLocation = 34;
constexpr size_t kLineCount = 19;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int32_t kSysopLevel = 255, kCoSysopLevel = 254;
// The minutes a caller gets when the BBS sets no limit, and the most he
// gets whatever the logoff time.
constexpr int16_t kMostMinutes = 999;

// A refusal of the line being read, in the table reader's words after
// "line k " (it names the file and the line).
[[noreturn]] void RefuseLine(const std::string& detail) { Fail(kTypeMismatch, kLocation, {}, detail); }

[[noreturn]] void Refuse(const std::string& line, const std::string& why) {
  RefuseLine("holds '" + ShownText(line).Text() + "': " + why);
}

bool AllDigits(std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; }

// The first count characters of text, all digits, as a number (taken off
// text); nothing when they are not.
std::optional<int> LeadingDigits(std::string_view& text, size_t count) {
  if (text.size() < count || !AllDigits(text.substr(0, count))) return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + count, value);
  text.remove_prefix(count);
  return value;
}

bool Take(std::string_view& text, std::string_view any_of) {
  if (text.empty() || any_of.find(text[0]) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// "Z", "z" or a sign and hh:mm: the seconds the time stamp is ahead of UTC.
std::optional<int> UtcOffset(std::string_view& text) {
  if (Take(text, "Zz")) return 0;
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const int sign = text[0] == '-' ? -1 : 1;
  text.remove_prefix(1);
  const std::optional<int> hours = LeadingDigits(text, 2);
  if (!hours || !Take(text, ":")) return std::nullopt;
  const std::optional<int> minutes = LeadingDigits(text, 2);
  if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  return sign * (*hours * 60 + *minutes) * 60;
}

// An RFC 3339 time stamp (yyyy-mm-ddThh:mm:ss, a fraction of a second at
// most, then Z or the offset) as seconds since the epoch.
std::optional<int64_t> TimeStampSeconds(std::string_view text) {
  const std::optional<int> year = LeadingDigits(text, 4);
  const bool date = year && Take(text, "-");
  const std::optional<int> month = date ? LeadingDigits(text, 2) : std::nullopt;
  const std::optional<int> day = month && Take(text, "-") ? LeadingDigits(text, 2) : std::nullopt;
  const std::optional<int> hour = day && Take(text, "Tt ") ? LeadingDigits(text, 2) : std::nullopt;
  const std::optional<int> minute = hour && Take(text, ":") ? LeadingDigits(text, 2) : std::nullopt;
  const std::optional<int> second = minute && Take(text, ":") ? LeadingDigits(text, 2) : std::nullopt;
  if (!second || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  if (Take(text, ".")) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    while (!text.empty() && text[0] >= '0' && text[0] <= '9') text.remove_prefix(1);
  }
  const std::optional<int> offset = UtcOffset(text);
  if (!offset || !text.empty()) return std::nullopt;
  return SecondsSinceEpoch({.year = *year,
                            .month = *month,
                            .day = *day,
                            .hour = *hour,
                            .minute = *minute,
                            .second = *second,
                            .utc_offset_seconds = *offset});
}

// Only the major version decides: 1.x is read.
void ReadVersion(R&, const std::string& line) {
  if (line.starts_with(kByteOrderMark)) {
    RefuseLine("starts with a byte-order mark (EF BB BF), which the format never has");
  }
  const size_t point = line.find('.');
  const std::string major = line.substr(0, point);
  const std::string minor = point == std::string::npos ? "" : line.substr(point + 1);
  if (major.empty() || !AllDigits(major) || !AllDigits(minor)) Refuse(line, "not a format version (1.0)");
  const size_t significant = major.find_first_not_of('0');
  if (significant == std::string::npos || major.substr(significant) != "1") {
    Refuse(line, "version " + major + " of the format, which the door does not read (it reads 1.x)");
  }
}

struct CommWord {
  std::string_view word;
  int16_t comm;
};
constexpr std::array<CommWord, 4> kCommWords = {{
    {"local", kBbsDevLocal},
    {"stdio", kBbsDevStdio},
    {"socket", kBbsDevSocket},
    {"serial", kBbsDevSerial},
}};
constexpr std::array<std::string_view, 3> kNotOnLinux = {"winserial", "uart", "fossil"};

void ReadCommType(R& rec, const std::string& line) {
  const std::string word = LowerCase(line);
  for (const CommWord& c : kCommWords) {
    if (word == c.word) {
      rec.BbsDevCommType = c.comm;
      return;
    }
  }
  const bool elsewhere = std::find(kNotOnLinux.begin(), kNotOnLinux.end(), word) != kNotOnLinux.end();
  Refuse(line, std::string(elsewhere ? "a connection that does not exist on Linux" : "not a communications type") +
                   " (local, stdio, socket or serial)");
}

// Only a socket and a serial device come as a descriptor, which must be
// one the BBS left open to the door.
void ReadCommHandle(R& rec, const std::string& line) {
  if (rec.BbsDevCommType != kBbsDevSocket && rec.BbsDevCommType != kBbsDevSerial) return;
  int fd = -1;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), fd);
  if (line.empty() || error != std::errc() || end != line.data() + line.size() || fd < 0) {
    Refuse(line, "not the number of a descriptor");
  }
  if (!DescriptorIsOpen(fd)) Refuse(line, "no descriptor " + line + " is open to the door");
  rec.BbsDevCommHandle = fd;
}

void ReadAlias(R& rec, const std::string& line) {
  rec.Alias = Utf8ToCp437(line);
  rec.FullName = rec.Alias;
}

void ReadLogoff(R& rec, const std::string& line) {
  if (line.empty()) return;
  rec.ForcedLogoff = TimeStampSeconds(line);
  if (!rec.ForcedLogoff) Refuse(line, "not an RFC 3339 time stamp (2026-12-22T11:30:00-05:00)");
}

void ReadBbsName(R& rec, const std::string& line) { rec.DropBbsName = Utf8ToCp437(line); }
void ReadSysopName(R& rec, const std::string& line) { rec.DropSysopName = Utf8ToCp437(line); }

void ReadAccessLevel(R& rec, const std::string& line) {
  const std::string word = LowerCase(line);
  if (word == "sysop") {
    rec.SecurityLevel = kSysopLevel;
  } else if (word == "cosysop") {
    rec.SecurityLevel = kCoSysopLevel;
  } else {
    rec.SecurityLevel = Int32Of(line);
  }
}

const LineRule kLines[] = {
    ReadBy(ReadVersion),                           // 1
    Hooked(&R::BbsDevCommType, ReadCommType),      // 2
    Hooked(&R::BbsDevCommHandle, ReadCommHandle),  // 3
    Hooked(&R::Alias, ReadAlias),                  // 4
    Skipped(),                                     // 5 user key
    Line(&R::ScreenColumns),                       // 6
    Line(&R::ScreenRows),                          // 7
    YesNo(&R::AnsiGraphics, -1),                   // 8
    Skipped(),                                     // 9 RIP
    Skipped(),                                     // 10 CTerm
    ReadBy(ReadLogoff),                            // 11
    Line(&R::TerminalCharset),                     // 12
    Skipped(),                                     // 13 language
    Skipped(),                                     // 14 BBS software
    Hooked(&R::DropBbsName, ReadBbsName),          // 15
    Hooked(&R::DropSysopName, ReadSysopName),      // 16
    Hooked(&R::SecurityLevel, ReadAccessLevel),    // 17
    Line(&R::NodeNumber),                          // 18
    Skipped(),                                     // 19 local display
};
static_assert(std::size(kLines) == kLineCount);

const TextFormat kFormat{.location = kLocation, .trim = true, .lines = kLines};

[[noreturn]] void RefuseLineCount(const R& rec, size_t count) {
  Fail(count < kLineCount ? kInputPastEnd : kTypeMismatch, kLocation, rec.DropFilePath,
       "holds " + std::string(count > kLineCount ? "more than " + std::to_string(kLineCount) : std::to_string(count)) +
           " lines; the format has exactly " + std::to_string(kLineCount));
}

// A local logon has no line. The others have no rate: the status line
// shows how the caller is connected instead.
void TakeCommType(R& rec) {
  constexpr std::array<const char*, 4> kShown = {"LOCAL", "STDIO", "SOCKET", "SERIAL"};
  rec.BaudRate = kShown[static_cast<size_t>(rec.BbsDevCommType)];
  rec.ComPort = rec.BbsDevCommType == kBbsDevLocal ? 0 : 1;
  rec.LockedRate = rec.BaudRate;
}

// Whole minutes from now to the logoff: none once it has passed, and no
// more than the most a caller gets.
int16_t MinutesUntilLogoff(std::optional<int64_t> logoff, const ClockReading& now) {
  if (!logoff) return kMostMinutes;
  const int64_t seconds = *logoff - SecondsSinceEpoch(now);
  return static_cast<int16_t>(std::clamp<int64_t>(seconds / 60, 0, kMostMinutes));
}

}  // namespace

void ReadBbsDevDrp(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kBbsDevDrp;
  const std::vector<std::string> lines = ReadPresentDropLines(rec, host, kLocation, kLineCount + 1, true);
  if (lines.size() != kLineCount) RefuseLineCount(rec, lines.size());
  ReadTextLines(kFormat, lines, rec);
  TakeCommType(rec);
  if (rec.AnsiGraphics == -1) rec.AnsiDetected = -1;
  rec.ScreenColumns = std::max<int16_t>(rec.ScreenColumns, 0);
  rec.ScreenRows = std::max<int16_t>(rec.ScreenRows, 0);
  rec.MinutesLeft = MinutesUntilLogoff(rec.ForcedLogoff, host.Now());
  rec.ScreenDisplay = -1;
  SetLogonNow(rec, host);
  rec.TimesOn = 1;
  rec.LastCallDate = "01-01-80";
}

}  // namespace knbox
