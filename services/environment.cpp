/*
 * Replaces getenv's null, which std::string cannot take, with empty text.
 */
#include "services/environment.h"

#include <cstdlib>

namespace knbox {

std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace knbox
