// The character sets the door speaks to a caller's terminal: CP437, the
// PC's own, in which every screen is drawn, and UTF-8, into which it is
// translated. Drop files and telnet name a terminal's set by its IANA name
// (or one of that name's aliases), in any letter case.
#pragma once

#include <optional>
#include <string_view>

namespace knbox {

enum class Charset { kCp437, kUtf8 };

// The set a name stands for: "IBM437", "cp437", "437" give CP437, "UTF-8"
// and "utf8" give UTF-8; nothing for any other set.
std::optional<Charset> CharsetOfName(std::string_view name);

// "CP437" or "UTF-8", as the sysop writes them.
std::string_view CharsetName(Charset charset);

}  // namespace knbox
