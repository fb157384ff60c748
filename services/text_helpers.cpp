/*
 * Trims, cuts, recases and searches short texts, and writes a clock reading as date and time
 * texts. The cutting functions take views and return new strings, while CapitaliseWords and
 * NameCase change the string they are given. The four trims share one helper that is told which
 * ends to strip, and TimeText and SecondsOfDay share one rounding, so they agree for the same
 * reading. Letter tests compare plain character ranges, so the locale has no say.
 */
#include "services/text_helpers.h"

#include <algorithm>
#include <cstdio>

namespace knbox {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// With the right end alone stripped, an all-blank text gives last = npos; last + 1 wraps to 0, so
// the result is empty as it should be.
std::string StripEnds(std::string_view text, std::string_view strip, bool left, bool right) {
  size_t first = left ? text.find_first_not_of(strip) : 0;
  if (first == std::string_view::npos) return "";
  size_t last = right ? text.find_last_not_of(strip) : text.size() - 1;
  return std::string(text.substr(first, last + 1 - first));
}

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// Seconds since midnight rounded from the hundredths; the last half second
// of the day stays in the day, so a time never runs ahead of its date.
int32_t RoundedSeconds(const ClockReading& now) {
  // 10:05:59.50 gives 605 * 60 + 59 + 1 = 36360, which TimeText shows as 10:06:00.
  int32_t seconds = now.MinuteOfDay() * 60 + now.second + (now.hundredths >= 50 ? 1 : 0);
  return std::min(seconds, kSecondsPerDay - 1);
}

}  // namespace

std::string Trim(std::string_view text) { return StripEnds(text, " ", true, true); }
std::string TrimLeft(std::string_view text) { return StripEnds(text, " ", true, false); }
std::string TrimRight(std::string_view text) { return StripEnds(text, " ", false, true); }
// The length 2 is needed: a view made from the literal alone would end at the NUL and strip only
// spaces.
std::string TrimPadding(std::string_view text) { return StripEnds(text, std::string_view(" \0", 2), true, true); }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), ToUpper);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), ToLower);
  return result;
}

std::string Left(std::string_view text, long n) {
  if (n <= 0) return "";
  return std::string(text.substr(0, static_cast<size_t>(n)));
}

std::string Right(std::string_view text, long n) {
  if (n <= 0) return "";
  // Without the cap, a count longer than the text would make the subtraction below wrap.
  size_t count = std::min(static_cast<size_t>(n), text.size());
  return std::string(text.substr(text.size() - count));
}

std::string Mid(std::string_view text, long start, long n) {
  size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
  // substr throws when its start lies past the end, so such a start is answered here. Mid("ABCDE",
  // 2, 3) has from = 1 and gives "BCD".
  if (from >= text.size() || n == 0) return "";
  if (n < 0) return std::string(text.substr(from));
  return std::string(text.substr(from, static_cast<size_t>(n)));
}

bool EndsWith(std::string_view text, std::string_view end) { return text.ends_with(end); }
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool ContainsWord(std::string_view text, std::string_view word) {
  // The search resumes one byte after a failed hit: in "BOX OX" the word "OX" fails at 1, behind
  // the B, and is found at 4.
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const size_t after = at + word.size();
    if ((at == 0 || text[at - 1] == ' ') && (after == text.size() || text[after] == ' ')) return true;
  }
  return false;
}

std::string DateText(const ClockReading& now) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", now.year);
  return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + year;
}

std::string IsoDateText(const ClockReading& now) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", now.year);
  // The parentheses make the first sum a std::string; year and "-" are both character arrays and
  // cannot be added to each other.
  return year + ("-" + TwoDigits(now.month)) + "-" + TwoDigits(now.day);
}

std::string TimeText(const ClockReading& now) {
  int32_t seconds = RoundedSeconds(now);
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

int32_t SecondsOfDay(const ClockReading& now) { return RoundedSeconds(now); }

void CapitaliseWords(std::string& text) {
  bool after_letter = false;
  for (char& c : text) {
    if (IsLetter(c)) c = after_letter ? ToLower(c) : ToUpper(c);
    // Anything but a letter starts a new word, so "O'BRIEN" becomes "O'Brien" and "[ABC] ANN"
    // becomes "[Abc] Ann".
    after_letter = IsLetter(c);
  }
}

void NameCase(std::string& name) {
  CapitaliseWords(name);
  // The endings are looked for as CapitaliseWords has just left them. "JOHN DOE III" ends in "
  // Iii" and gets its capitals back; "JOHN IV" has one space and stays "John Iv".
  const bool roman_suffix = EndsWith(name, " Ii") || EndsWith(name, " Iii") || EndsWith(name, " Iv");
  if (!roman_suffix || std::count(name.begin(), name.end(), ' ') < 2) return;
  size_t last_space = name.rfind(' ');
  name = name.substr(0, last_space + 1) + UpperCase(name.substr(last_space + 1));
}

std::string ControlsToBlanks(std::string_view text) {
  std::string plain(text);
  for (char& c : plain) {
    // Where char is signed, bytes from 128 up would compare as negative and be blanked too.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
  return plain;
}

}  // namespace knbox
