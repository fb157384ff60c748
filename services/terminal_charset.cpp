/*
 * Maps a terminal's character set name to one of two sets by trimming and upper-casing it, then
 * looking for an exact match in a short alias table; the reverse gives one fixed name per set.
 */
#include "services/terminal_charset.h"

#include <array>
#include <string>

#include "services/text_helpers.h"

namespace knbox {
namespace {

struct CharsetAlias {
  // Compared with an upper-cased name, so an entry with a lower-case letter would not match.
  std::string_view name;  // upper case
  Charset charset;
};

// The IANA names and aliases of the two sets.
constexpr std::array<CharsetAlias, 7> kAliases = {{
    {"IBM437", Charset::kCp437},
    {"CP437", Charset::kCp437},
    {"437", Charset::kCp437},
    {"CSPC8CODEPAGE437", Charset::kCp437},
    {"UTF-8", Charset::kUtf8},
    {"UTF8", Charset::kUtf8},
    {"CSUTF8", Charset::kUtf8},
}};

}  // namespace

std::optional<Charset> CharsetOfName(std::string_view name) {
  const std::string upper = UpperCase(Trim(name));
  for (const CharsetAlias& alias : kAliases) {
    if (upper == alias.name) return alias.charset;
  }
  return std::nullopt;
}

std::string_view CharsetName(Charset charset) { return charset == Charset::kUtf8 ? "UTF-8" : "CP437"; }

}  // namespace knbox
