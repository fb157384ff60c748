/*
 * Fetches the opening lines of a text drop file and converts the values that several formats
 * share. A reader asks for its lines first, which also sets DropLineEnd for a later write-back,
 * then passes single texts to the port and logon-time helpers. Those put their results into the
 * caller record, and both functions here that set LogonTime recompute LogonMinute right after it,
 * so the two stay in step.
 */
#include "dropfiles/drop_file_lines.h"

#include <cmath>

#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {
constexpr int16_t kLastPort = 15;
}

std::vector<std::string> ReadPresentDropLines(CallerRecord& rec, DropFileHost& host, int location, size_t most,
                                              bool trim) {
  host.CheckDropFile(rec.DropFilePath, location);
  TextReader reader = TextReader::Open(rec.DropFilePath);
  std::vector<std::string> lines;
  while (lines.size() < most && !reader.AtEnd()) lines.push_back(trim ? Trim(reader.ReadLine()) : reader.ReadLine());
  rec.DropLineEnd = reader.LfLineEnds() ? "\n" : "\r\n";
  return lines;
}

std::vector<std::string> ReadDropLines(CallerRecord& rec, DropFileHost& host, int location, size_t count, bool trim) {
  std::vector<std::string> lines = ReadPresentDropLines(rec, host, location, count, trim);
  // Pads a short file with empty strings, so a caller may index any line below count.
  lines.resize(count);
  return lines;
}

int16_t PortNumberOf(const std::string& port_text) {
  const bool bare_number = !port_text.empty() && port_text[0] >= '0' && port_text[0] <= '9';
  // "COM2:" is read from its fourth character, "2:"; a text starting with a digit is read whole.
  const double value = TextToNumber(bare_number ? port_text : Mid(port_text, 4));
  // Only a port 1 to 15 is ever stored, so a huge number names no port
  // rather than overflowing.
  if (!(std::fabs(value) < 32767.5)) return 0;
  return ToInt16(value);
}

void TakeComPort(CallerRecord& rec) {
  const int16_t port = PortNumberOf(rec.ComPortText);
  if (port >= 1 && port <= kLastPort) {
    rec.ComPort = port;
    return;
  }
  rec.ComPort = 0;
  rec.LocalMode = 1;
  rec.BaudRate = "LOCAL";
}

void TakeLogonMinute(CallerRecord& rec) {
  // "08:30" gives 8 * 60 + 30 = 510.
  rec.LogonMinute = ToInt16(Int16Of(Left(rec.LogonTime, 2)) * 60 + Int16Of(Right(rec.LogonTime, 2)));
}

void TakeLogonTimeText(CallerRecord& rec, const std::string& line) {
  rec.LogonTimeText = line;
  rec.LogonTime = Trim(Left(line, 5));
  TakeLogonMinute(rec);
}

void SetLogonNow(CallerRecord& rec, DropFileHost& host) {
  rec.LogonTime = HhMmNow(host);
  TakeLogonMinute(rec);
}

std::string HhMmNow(DropFileHost& host) { return Left(TimeText(host.Now()), 5); }

std::string ShortDateNow(DropFileHost& host) {
  const std::string date = DateText(host.Now());
  // Drops the century: "03-15-2024" gives "03-15-" and "24".
  return Left(date, 6) + Right(date, 2);
}

}  // namespace knbox
