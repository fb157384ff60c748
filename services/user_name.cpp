/*
 * Looks the uid up with getpwuid_r, which keeps the name in the local buffer, so the result is
 * copied into a string before returning.
 */
#include "services/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace knbox {

std::string UserName(uid_t uid) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it has no size to suggest.
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->pw_name;
  return "uid " + std::to_string(uid);
}

}  // namespace knbox
