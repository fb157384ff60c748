// Process signals: SIGPIPE is ignored; SIGHUP and SIGTERM are recorded so the
// serial kit can raise CarrierLostEvent for them (the drop file is still
// written back).
#pragma once

namespace knbox {

void InstallSignalHandlers();
bool HangupSignalled();
// Readable once SIGHUP or SIGTERM has come (-1 before the handlers are
// installed): a wait watches it beside its own descriptors.
int HangupWakeFd();
void DrainHangupWake();

}  // namespace knbox
