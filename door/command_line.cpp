/*
 * Picks the door's settings out of the upper-cased tail: the first word becomes the path, while
 * LOCAL and /FD are matched anywhere in it.
 */
#include "door/command_line.h"

#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

std::string FirstWord(std::string_view tail) {
  // Leading blanks go first, or the first word would come out empty.
  std::string words = TrimLeft(tail);
  return Trim(words.substr(0, words.find(' ')));
}

// The IRQ element is read only when the tail holds a "/" or a "*".
int16_t IrqOf(std::string_view tail, std::string_view irq_env) {
  const size_t slash = tail.find('/');
  if (slash == std::string_view::npos && !Contains(tail, "*")) return 0;
  // %IRQ% outranks digits after the slash; without a slash, a star makes the tail's first two
  // characters the number.
  if (Contains(tail, "%IRQ%")) return ToInt16(LeadingNumber(irq_env));
  if (slash != std::string_view::npos) return ToInt16(LeadingNumber(tail.substr(slash + 1, 2)));
  return ToInt16(LeadingNumber(tail.substr(0, 2)));
}

}  // namespace

CommandLineOptions ParseCommandLine(std::string_view upper_tail, std::string_view irq_env) {
  CommandLineOptions options;
  options.ConfigPath = FirstWord(upper_tail);
  options.Local = Contains(upper_tail, "LOCAL");
  options.Fossil = Contains(upper_tail, "/FD");
  options.IrqNumber = IrqOf(upper_tail, irq_env);
  return options;
}

}  // namespace knbox
