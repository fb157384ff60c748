// Numbers as the door's files and screens write and read them: the number
// text form (sign place, digits; single precision with 7 significant digits
// and the E form), text to number, rounding half to even into 16- and 32-bit
// fields (error 6 when out of range), and "#" number templates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace knbox {

// " 5", "-5", " 0".
std::string NumberText(int64_t value);
// Single precision: " .5", " 12.5", " 1000000", " 1E+07", "-1.5E-08".
std::string SingleText(float value);
// A number item of a text line: the number text form and one space.
inline std::string NumberItem(int64_t value) { return NumberText(value) + " "; }
// Decimal digits with "-" before a negative value and no spaces.
std::string PlainDigits(int64_t value);

// Text to number: spaces, tabs, CR and LF ignored anywhere; sign, digits,
// point, fraction, exponent with E or D; "&H" hex and "&O" octal; stops at
// the first character that cannot continue; no digits gives 0.
double TextToNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour, and
// checks the field's range (error 6, Overflow).
int16_t ToInt16(double value);
int32_t ToInt32(double value);
// The number of a text stored in a field: TextToNumber then the range check.
inline int16_t Int16Of(std::string_view text) { return ToInt16(TextToNumber(text)); }
inline int32_t Int32Of(std::string_view text) { return ToInt32(TextToNumber(text)); }

// The numeric value of the decimal number at the start of a text (leading
// spaces skipped, optional sign, digits, optional point); 0 otherwise.
double LeadingNumber(std::string_view text);

// A "#" template: right-aligned in as many columns as the template has
// ("," among the "#" groups thousands and counts as a column); a number too
// wide is written in full after "%".
std::string FormatTemplate(std::string_view tmpl, double value);

}  // namespace knbox
