// Little-endian integers inside byte strings (record fields, the attach
// link's messages): least significant byte first, whatever the machine's own
// order. A load copies the bytes into a zeroed word and a store writes them
// one by one, so no field needs to be aligned and none is read through a
// pointer cast. Callers check that the bytes are there.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace knbox::little_endian {

// The Width bytes at bytes as an unsigned number: one load on a
// little-endian machine, since whole-file scans read one a record.
template <size_t Width>
inline uint64_t Load(const char* bytes) {
  static_assert(Width >= 1 && Width <= sizeof(uint64_t));
  std::array<uint8_t, sizeof(uint64_t)> word{};
  std::memcpy(word.data(), bytes, Width);
  if constexpr (std::endian::native == std::endian::big) std::reverse(word.begin(), word.end());
  return std::bit_cast<uint64_t>(word);
}

// The Width low bytes of value into bytes.
template <size_t Width>
inline void Store(char* bytes, uint64_t value) {
  static_assert(Width >= 1 && Width <= sizeof(uint64_t));
  for (size_t i = 0; i < Width; ++i) {
    bytes[i] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
}

// The Width low bytes of value after the end of out.
template <size_t Width>
inline void Append(std::string& out, uint64_t value) {
  std::array<char, Width> bytes{};
  Store<Width>(bytes.data(), value);
  out.append(bytes.data(), Width);
}

}  // namespace knbox::little_endian
