/*
 * Converts between numbers and text. Parsing moves a cursor over the text to collect sign, digit
 * strings and exponent, then rebuilds them as one string for from_chars, so the locale plays no
 * part. Formatting takes digits from to_chars and lays out sign, point, commas and padding by
 * hand. Narrowing to an integer field rounds first and checks the range after.
 */
#include "services/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "services/failure.h"

namespace knbox {
namespace {

constexpr int kSingleDigits = 7;
// Far beyond any double, small enough that the exponent text stays short.
constexpr long kExponentLimit = 100000;

// Reads a text one character at a time, optionally passing over the blanks
// that text-to-number ignores wherever they stand. '\0' means "nothing more".
class Cursor {
 public:
  Cursor(std::string_view text, bool skip_blanks) : text_(text), skip_blanks_(skip_blanks) {}
  // Blanks are passed over here and not in Take, so a Take must follow a Peek or it may consume a
  // blank instead of the character meant.
  char Peek() {
    while (skip_blanks_ && pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Take() { ++pos_; }
  bool TakeIf(char upper) {
    char c = Peek();
    if (c != upper && c != upper + ('a' - 'A')) return false;
    Take();
    return true;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  std::string_view text_;
  size_t pos_ = 0;
  bool skip_blanks_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Above both bases in use, so a character that is no digit ends the loop in TakeBased, as does
  // '\0' at the end of the text.
  return 99;
}

// The pieces of a decimal number as written.
struct Decimal {
  bool negative = false;
  std::string whole;
  std::string fraction;
  long exponent = 0;
};

std::string TakeDigits(Cursor& in) {
  std::string digits;
  while (IsDigit(in.Peek())) {
    digits += in.Peek();
    in.Take();
  }
  return digits;
}

long TakeExponent(Cursor& in) {
  if (!in.TakeIf('E') && !in.TakeIf('D')) return 0;
  bool negative = in.Peek() == '-';
  if (in.Peek() == '-' || in.Peek() == '+') in.Take();
  long exponent = 0;
  // Capping after each digit keeps the sum at 1000009 or less, so a long run of digits cannot
  // overflow.
  for (char c : TakeDigits(in)) exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
  return negative ? -exponent : exponent;
}

Decimal TakeDecimal(Cursor& in, bool allow_exponent) {
  Decimal number;
  number.negative = in.Peek() == '-';
  if (in.Peek() == '-' || in.Peek() == '+') in.Take();
  number.whole = TakeDigits(in);
  if (in.Peek() == '.') {
    in.Take();
    number.fraction = TakeDigits(in);
  }
  bool any_digits = !number.whole.empty() || !number.fraction.empty();
  // Without digits before it an exponent letter is left unread, so "E5" gives 0.
  if (allow_exponent && any_digits) number.exponent = TakeExponent(in);
  return number;
}

// Where the first significant digit stands: > 0 means a power of ten above
// one, so a value out of range there overflows rather than underflows.
long Magnitude(const Decimal& number) {
  // Needs a nonzero digit somewhere, which ValueOf has made sure of. "00123" has its first at
  // index 2 of 5, giving 3; "0.001" has two zeros after the point, giving -2.
  size_t first = number.whole.find_first_not_of('0');
  if (first != std::string::npos) return number.exponent + static_cast<long>(number.whole.size() - first);
  size_t zeros = number.fraction.find_first_not_of('0');
  return number.exponent - static_cast<long>(zeros);
}

double ValueOf(const Decimal& number) {
  // Catches a text without digits as well as plain zeros; the sign is dropped, so "-0" gives 0.
  if (number.whole.find_first_not_of('0') == std::string::npos &&
      number.fraction.find_first_not_of('0') == std::string::npos) {
    return 0.0;
  }
  std::string text =
      (number.whole.empty() ? "0" : number.whole) + "." + number.fraction + "e" + std::to_string(number.exponent);
  double value = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars leaves value untouched here and does not tell too large from too small. "1E400" has
  // magnitude 401 and becomes infinity; "1E-400" has -399 and becomes 0.
  if (error == std::errc::result_out_of_range) {
    value = Magnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return number.negative ? -value : value;
}

double TakeBased(Cursor& in, int base) {
  double value = 0.0;
  while (DigitValue(in.Peek()) < base) {
    value = value * base + DigitValue(in.Peek());
    in.Take();
  }
  return value;
}

template <typename Int>
Int RoundInto(double value) {
  double below = std::floor(value);
  double rest = value - below;
  double rounded = below;
  // floor goes downward for negatives too, so one rule serves both signs: 2.5 stays at 2, 3.5 goes
  // to 4, and -2.5 has below = -3, which is odd, and goes to -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  // Tested after rounding, so 32767.5 becomes 32768 and fails for 16 bits while -32768.5 becomes
  // -32768 and fits. The negated form also catches NaN, for which both comparisons are false.
  if (!(rounded >= std::numeric_limits<Int>::min() && rounded <= std::numeric_limits<Int>::max())) {
    Fail(kOverflow);
  }
  return static_cast<Int>(rounded);
}

std::string WholeDigits(double magnitude) {
  // The largest finite double has 309 digits before the point, so this holds it.
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 0);
  return std::string(buffer, end);
}

std::string GroupThousands(const std::string& digits) {
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is left: for "1234567" before indexes 1
    // and 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

// Significant digits (trailing zeros dropped) and the decimal exponent of a
// single-precision magnitude rounded to 7 digits.
void SingleDigits(float magnitude, std::string& digits, int& exponent) {
  char buffer[32];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, kSingleDigits - 1);
  std::string text(buffer, end);
  size_t e = text.find('e');
  // 12.5 arrives as "1.250000e+01"; leaving out the point gives "1250000", trimmed to "125" with
  // exponent 1. SingleText handles zero, NaN and infinity before calling, so a nonzero digit
  // remains.
  digits = text.substr(0, 1) + text.substr(2, e - 2);
  digits.erase(digits.find_last_not_of('0') + 1);
  exponent = std::stoi(text.substr(e + 1));
}

std::string FixedForm(const std::string& digits, int exponent) {
  // Exponent -3 with digits "5" puts two zeros after the point: ".005".
  if (exponent < 0) return "." + std::string(-exponent - 1, '0') + digits;
  size_t whole = static_cast<size_t>(exponent) + 1;
  // "1" with exponent 6 is filled up to "1000000"; "125" with exponent 1 falls through and splits
  // into "12.5".
  if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0');
  return digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string ExponentForm(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  std::string power = std::to_string(std::abs(exponent));
  if (power.size() < 2) power = "0" + power;
  return text + "E" + (exponent < 0 ? "-" : "+") + power;
}

}  // namespace

std::string PlainDigits(int64_t value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string NumberText(int64_t value) { return value < 0 ? PlainDigits(value) : " " + PlainDigits(value); }

std::string SingleText(float value) {
  std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (value == 0) return " 0";
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return sign + "INF";
  std::string digits;
  int exponent = 0;
  SingleDigits(std::fabs(value), digits, exponent);
  // Exponents -7 to 6 are written in fixed form, so 1000000 stays plain and 10000000 becomes
  // "1E+07".
  bool exponent_form = exponent >= kSingleDigits || exponent < -kSingleDigits;
  return sign + (exponent_form ? ExponentForm(digits, exponent) : FixedForm(digits, exponent));
}

double TextToNumber(std::string_view text) {
  Cursor in(text, true);
  if (in.Peek() != '&') return ValueOf(TakeDecimal(in, true));
  in.Take();
  if (in.TakeIf('H')) return TakeBased(in, 16);
  if (in.TakeIf('O')) return TakeBased(in, 8);
  return 0.0;
}

double LeadingNumber(std::string_view text) {
  // Blanks inside the number end it here, so "1 2" gives 1, and "1E5" also gives 1 because no
  // exponent is read.
  Cursor in(text, false);
  while (in.Peek() == ' ') in.Take();
  return ValueOf(TakeDecimal(in, false));
}

int16_t ToInt16(double value) { return RoundInto<int16_t>(value); }
int32_t ToInt32(double value) { return RoundInto<int32_t>(value); }

std::string FormatTemplate(std::string_view tmpl, double value) {
  // std::round takes halves away from zero, so 2.5 shows as 3, where ToInt16 gives 2.
  double magnitude = std::round(std::fabs(value));
  std::string digits = WholeDigits(magnitude);
  if (tmpl.find(',') != std::string_view::npos) digits = GroupThousands(digits);
  // The sign depends on the rounded magnitude, so -0.4 shows as "0" and not "-0".
  std::string text = (value < 0 && magnitude != 0 ? "-" : "") + digits;
  if (text.size() > tmpl.size()) return "%" + text;
  return std::string(tmpl.size() - text.size(), ' ') + text;
}

}  // namespace knbox
