#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace ak {
namespace {

volatile std::sig_atomic_t g_hangup = 0;
int g_pipe[2] = {-1, -1};
bool g_installed = false;

extern "C" void OnHangupSignal(int) {
  int saved = errno;
  g_hangup = 1;
  if (g_pipe[1] >= 0) {
    char b = 1;
    // Non-blocking: a full pipe already wakes the reader.
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &b, 1);
  }
  errno = saved;
}

}  // namespace

void InstallHangupSignals() {
  if (g_installed) return;
  g_installed = true;
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
  sa.sa_handler = OnHangupSignal;
  // No SA_RESTART: a blocking call should come back with EINTR so the flag is seen.
  sa.sa_flags = 0;
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool HangupSignalled() { return g_hangup != 0; }

int HangupWakeFd() { return g_pipe[0]; }

void ClearHangupSignal() {
  g_hangup = 0;
  if (g_pipe[0] < 0) return;
  char buf[64];
  while (read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace ak
