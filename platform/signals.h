// Signals a door receives from the BBS: SIGHUP when the caller hangs up, then SIGTERM and
// SIGKILL a few seconds later. The handlers only record the signal; the main thread notices
// it in its next transport call (or wakes from poll() on WakeFd) and ends the call as a
// carrier loss, so the drop file is still written back.
#pragma once

namespace ak {

// Ignores SIGPIPE and routes SIGHUP and SIGTERM to the hang-up flag. Idempotent.
void InstallHangupSignals();
// True once SIGHUP or SIGTERM arrived after InstallHangupSignals.
bool HangupSignalled();
// Read end of a pipe that becomes readable when the flag is set; -1 before installation.
int HangupWakeFd();
// Clears the flag and empties the pipe (tests raise the signals on purpose).
void ClearHangupSignal();

}  // namespace ak
