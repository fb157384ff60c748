// The pips of each die face as the play screen draws them: row and column
// offsets from the top-left corner of the die's place, in drawing order.
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace knbox::testing {

using PipAt = std::pair<int, int>;

// Index face - 1.
inline const std::array<std::vector<PipAt>, 6> kFacePips = {{
    {{2, 4}},
    {{1, 1}, {3, 7}},
    {{1, 1}, {2, 4}, {3, 7}},
    {{1, 1}, {3, 1}, {1, 7}, {3, 7}},
    {{2, 4}, {1, 1}, {3, 1}, {1, 7}, {3, 7}},
    {{1, 1}, {3, 1}, {1, 7}, {3, 7}, {2, 1}, {2, 7}},
}};

inline bool IsPip(int face, int row, int column) {
  for (const PipAt& at : kFacePips[static_cast<size_t>(face - 1)]) {
    if (at == PipAt{row, column}) return true;
  }
  return false;
}

}  // namespace knbox::testing
