// Users as the sysop reads them: a file or a process that belongs to
// someone else is named by its owner's login name.
#pragma once

#include <sys/types.h>

#include <string>

namespace knbox {

// The login name of uid; "uid N" when the system knows no name for it.
std::string UserName(uid_t uid);

}  // namespace knbox
