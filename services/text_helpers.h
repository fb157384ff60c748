// Small text rules shared by every module: trimming (spaces only), case
// changes (ASCII letters only), pieces of a text by position, and the date
// and time texts.
#pragma once

#include <string>
#include <string_view>

#include "services/clock.h"

namespace knbox {

std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// Trims spaces and NUL bytes: fixed-length fields padded either way.
std::string TrimPadding(std::string_view text);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Pieces by position; out-of-range requests give what there is.
std::string Left(std::string_view text, long n);
std::string Right(std::string_view text, long n);
// Mid with a 1-based start.
std::string Mid(std::string_view text, long start, long n = -1);
bool EndsWith(std::string_view text, std::string_view end);
bool Contains(std::string_view text, std::string_view part);
// True when word stands in text as a whole word, between spaces or the
// text's ends.
bool ContainsWord(std::string_view text, std::string_view word);

// "mm-dd-yyyy".
std::string DateText(const ClockReading& now);
// "yyyy-mm-dd", which sorts by date.
std::string IsoDateText(const ClockReading& now);
// "hh:mm:ss", seconds rounded from the hundredths; the day's last half
// second stays 23:59:59 so a time never runs ahead of its date.
std::string TimeText(const ClockReading& now);
// Seconds since midnight, rounded the same way (0 to 86399).
int32_t SecondsOfDay(const ClockReading& now);

// Each letter that follows a letter becomes lower case, every other letter
// upper case ("A"-"Z" and "a"-"z" only count as letters).
void CapitaliseWords(std::string& text);
// A person's name by CapitaliseWords, but in a name of two spaces or more a
// last word of II, III or IV (a generation) stays in capitals.
void NameCase(std::string& name);

// Control bytes (0 to 31 and 127) become blanks: the rule by which a text
// from outside the door is made a ShownText (shown_text.h).
std::string ControlsToBlanks(std::string_view text);

}  // namespace knbox
