#include "services/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace knbox {
namespace {

volatile sig_atomic_t hangup_signalled = 0;
volatile sig_atomic_t seconds_ticked = 0;
// A pipe the handler writes a byte to, so a wait that began just after the
// last look at the flag still ends at once.
int wake_pipe[2] = {-1, -1};

void RecordHangup(int number) {
  if (hangup_signalled == 0) hangup_signalled = number;
  const int saved_errno = errno;
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void RecordTick(int) { seconds_ticked = seconds_ticked + 1; }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  // No SA_RESTART: a wait in poll() or nanosleep() must end when the BBS
  // hangs up, so the door can write the drop file back and leave.
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;

  struct sigaction hangup {};
  hangup.sa_handler = RecordHangup;
  sigemptyset(&hangup.sa_mask);
  hangup.sa_flags = 0;
  sigaction(SIGHUP, &hangup, nullptr);
  sigaction(SIGTERM, &hangup, nullptr);
}

bool HangupSignalled() { return hangup_signalled != 0; }

int HangupSignalNumber() { return hangup_signalled; }

std::string SignalName(int number) {
  const char* abbreviation = sigabbrev_np(number);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(number);
}

int HangupWakeFd() { return wake_pipe[0]; }

// No SA_RESTART, so the tick ends the wait inside a write.
SecondTicks::SecondTicks() : start_(seconds_ticked) {
  struct sigaction tick {};
  tick.sa_handler = RecordTick;
  sigemptyset(&tick.sa_mask);
  tick.sa_flags = 0;
  sigaction(SIGALRM, &tick, &saved_action_);
  const itimerval every_second{{1, 0}, {1, 0}};
  setitimer(ITIMER_REAL, &every_second, &saved_timer_);
}

// The timer stops before the handler goes, so no tick finds the old one.
SecondTicks::~SecondTicks() {
  setitimer(ITIMER_REAL, &saved_timer_, nullptr);
  sigaction(SIGALRM, &saved_action_, nullptr);
}

int64_t SecondTicks::Count() const { return seconds_ticked - start_; }

void DrainHangupWake() {
  char bytes[64];
  if (wake_pipe[0] < 0) return;
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace knbox
