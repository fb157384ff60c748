// What the tests ask of the bytes a door sent or wrote: whether a part is
// there, and how many times.
#pragma once

#include <cstddef>
#include <string>

namespace knbox::testing {

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace knbox::testing
