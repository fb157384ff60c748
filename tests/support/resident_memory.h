// A process's resident memory, for tests that hold the door to a bound.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace knbox::testing {

// VmRSS in kB; -1 when it cannot be read.
inline long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kb = -1;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> kb;
      break;
    }
  }
  return kb;
}

// AddressSanitizer holds freed memory back in quarantine, so in its build
// resident memory says nothing about what the door keeps.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentMemoryTells = false;
#else
inline constexpr bool kResidentMemoryTells = true;
#endif

}  // namespace knbox::testing
