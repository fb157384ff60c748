// Process signals: SIGPIPE is ignored; SIGHUP and SIGTERM are recorded so the
// serial kit can raise CarrierLostEvent for them (the drop file is still
// written back).
#pragma once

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

}  // namespace knbox
