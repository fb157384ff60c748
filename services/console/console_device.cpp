/*
 * Picks the console's path from facts the caller gathered, opening nothing itself.
 */
#include "services/console/console_device.h"

namespace knbox {

std::string ChooseConsoleDevice(const ConsoleSurroundings& around) {
  if (around.named == "none") return "";
  // A name wins even when stdio_is_line is set.
  if (!around.named.empty()) return around.named;
  if (around.stdio_is_line || !around.stdin_is_terminal || !around.stdout_is_terminal) return "";
  return around.stdin_terminal;
}

}  // namespace knbox
