// The framework's run-time error table: the text the error trap shows the
// sysop for each failure code.
#pragma once

#include <string>

namespace knbox {

// The table's text for code, "Undefined error" for a code it does not list.
std::string ErrorText(int code);

}  // namespace knbox
