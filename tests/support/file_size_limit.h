// A disk that fills up in the middle of a write, for unit tests: the write
// runs in a child process whose files cannot grow past a limit
// (RLIMIT_FSIZE), so the write that crosses it stores what fits and then
// fails, as one the disk cuts short does.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "services/failure.h"

namespace knbox::testing {

// The error code write fails with in the child (0 when it returns, 255
// for anything else it throws); -1 when the child did not exit.
template <typename Write>
int WriteWithSizeLimit(int64_t limit, Write write) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_FSIZE, &size);
    int code = 0;
    try {
      write();
    } catch (const RuntimeFailure& failure) {
      code = failure.code;
    } catch (...) {
      code = 255;
    }
    _exit(code & 0xFF);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace knbox::testing
