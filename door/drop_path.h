// The drop-file path of the configuration file's first line: upper-cased,
// trimmed, and the BBS's environment tokens put in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace knbox {

using EnvLookup = std::function<std::string(const char* name)>;

// The first occurrence of each of %PCBDRIVE%, %PCBDIR%, %PCBNODE% and
// %WCNODEID%, in that order, is replaced whole by its variable's value (an
// absent variable gives an empty text).
std::string DropPathFromConfig(std::string_view config_line, const EnvLookup& env);

}  // namespace knbox
