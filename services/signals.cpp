#include "services/signals.h"

#include <signal.h>

namespace knbox {
namespace {

volatile sig_atomic_t hangup_signalled = 0;

void RecordHangup(int) { hangup_signalled = 1; }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  // No SA_RESTART: a wait in poll() or nanosleep() must end when the BBS
  // hangs up, so the door can write the drop file back and leave.
  struct sigaction hangup {};
  hangup.sa_handler = RecordHangup;
  sigemptyset(&hangup.sa_mask);
  hangup.sa_flags = 0;
  sigaction(SIGHUP, &hangup, nullptr);
  sigaction(SIGTERM, &hangup, nullptr);
}

bool HangupSignalled() { return hangup_signalled != 0; }

}  // namespace knbox
