// Process signals: SIGPIPE is ignored; SIGHUP and SIGTERM are recorded so the
// serial kit can raise CarrierLostEvent for them (the drop file is still
// written back). A blocking send is woken once a second by SecondTicks.
#pragma once

#include <signal.h>
#include <sys/time.h>

#include <cstdint>
#include <string>

namespace knbox {

void InstallSignalHandlers();
bool HangupSignalled();
// The first of SIGHUP and SIGTERM that came, 0 before either.
int HangupSignalNumber();
// "SIGHUP" for SIGHUP; "signal 99" for a number without a name.
std::string SignalName(int number);
// Readable once SIGHUP or SIGTERM has come (-1 before the handlers are
// installed): a wait watches it beside its own descriptors.
int HangupWakeFd();
void DrainHangupWake();

// While one lives, SIGALRM comes once a second and ends a blocked system
// call early (EINTR, or the part of a write already made), so a send that
// waits inside write() can look at the carrier and count the seconds it
// has waited. The timer and the handler before it are given back after.
class SecondTicks {
 public:
  SecondTicks();
  ~SecondTicks();
  SecondTicks(const SecondTicks&) = delete;
  SecondTicks& operator=(const SecondTicks&) = delete;

  // Seconds ticked since it began.
  int64_t Count() const;

 private:
  struct sigaction saved_action_ {};
  itimerval saved_timer_{};
  int64_t start_;
};

}  // namespace knbox
