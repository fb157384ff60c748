// Process signals: SIGPIPE is ignored; SIGHUP and SIGTERM are recorded so the
// serial kit can raise CarrierLostEvent for them (the drop file is still
// written back).
#pragma once

namespace knbox {

void InstallSignalHandlers();
bool HangupSignalled();

}  // namespace knbox
