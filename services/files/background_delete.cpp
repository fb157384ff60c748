#include "services/files/background_delete.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include "services/files/dos_path.h"

namespace knbox {

// Every signal stays with the door's own thread: the deleting thread is
// started with them all blocked, which it keeps.
void DeleteInBackground(const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(AbsoluteDosPath(name));
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread([paths = std::move(paths)] {
    for (const std::string& path : paths) unlink(path.c_str());
  }).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace knbox
