// Environment variables; an absent variable is an empty text.
#pragma once

#include <string>

namespace knbox {

std::string GetEnv(const char* name);

}  // namespace knbox
