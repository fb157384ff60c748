/*
 * Normalises the configured line first, then runs one pass over a token table, asking the supplied
 * lookup for each value found.
 */
#include "door/drop_path.h"

#include <array>

#include "services/text_helpers.h"

namespace knbox {
namespace {

struct PathToken {
  std::string_view token;
  const char* variable;
};

constexpr std::array<PathToken, 4> kTokens = {{
    {"%PCBDRIVE%", "PCBDRIVE"},
    {"%PCBDIR%", "PCBDIR"},
    {"%PCBNODE%", "PCBNODE"},
    {"%WCNODEID%", "WCNODEID"},
}};

}  // namespace

std::string DropPathFromConfig(std::string_view config_line, const EnvLookup& env) {
  // Upper-casing before the search lets %pcbdir% match too; values go in afterwards, so they keep
  // their own case and blanks.
  std::string path = Trim(UpperCase(config_line));
  for (const PathToken& t : kTokens) {
    const size_t at = path.find(t.token);
    if (at != std::string::npos) path.replace(at, t.token.size(), env(t.variable));
  }
  return path;
}

}  // namespace knbox
