/*
 * Helpers for driving a door over real TCP. ConnectOnLoopback builds a connected socket pair on
 * loopback. StartInDirectory and WaitForExit launch and reap the program. TelnetClient appends
 * every byte it reads to received_, with mark_ as the point where the next WaitFor search begins.
 * Every read goes through ReadSome under a deadline.
 */
#include "testing/telnet_call.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace ak::testing {

namespace {
using Steady = std::chrono::steady_clock;

// Negative once the deadline has passed, which ReadSome treats as no time left.
double SecondsUntil(Steady::time_point end) {
  return std::chrono::duration<double>(end - Steady::now()).count();
}
}  // namespace

LoopbackConnection ConnectOnLoopback() {
  LoopbackConnection c;
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return c;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port stays 0, so bind picks a free one and getsockname reads it back for connect.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    c.caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // connect completes against the listen backlog before accept runs, so one thread can do both.
    if (c.caller >= 0 && connect(c.caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      // accept sets no close-on-exec flag, so node is inherited by an exec'd door.
      c.node = accept(listener, nullptr, nullptr);
    }
  }
  close(listener);
  // On any failure both ends come back as -1.
  if (c.node < 0 && c.caller >= 0) {
    close(c.caller);
    c.caller = -1;
  }
  return c;
}

pid_t StartInDirectory(const std::string& program, const std::string& dir,
                       const std::vector<std::string>& args) {
  // With SIGPIPE ignored, writing to a closed connection in Type fails instead of killing the
  // test.
  signal(SIGPIPE, SIG_IGN);
  std::vector<const char*> argv = {program.c_str()};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    // Exit code 126 means chdir failed and 127 means execv failed.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(program.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  return pid;
}

int WaitForExit(pid_t pid, double seconds) {
  auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                 std::chrono::duration<double>(seconds));
  int status = 0;
  while (Steady::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // For example, a child killed by SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Past the deadline the child is killed and reaped, so no zombie remains.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

bool TelnetClient::WaitFor(const std::string& text) {
  auto end = Steady::now() + std::chrono::seconds(15);
  for (;;) {
    // Searching from mark_ skips text an earlier wait already matched.
    size_t at = received_.find(text, mark_);
    if (at != std::string::npos) {
      mark_ = at + text.size();
      return true;
    }
    // Returns false on timeout or when the peer closes.
    if (!ReadSome(SecondsUntil(end))) return false;
  }
}

void TelnetClient::Type(const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = write(fd_, keys.data() + done, keys.size() - done);
    // A failed or zero-length write silently stops typing the rest.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string TelnetClient::ReadFor(double seconds) {
  const size_t from = received_.size();
  auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                 std::chrono::duration<double>(seconds));
  while (ReadSome(SecondsUntil(end))) {
  }
  // Everything read here counts as used up, so later WaitFor calls ignore it.
  mark_ = received_.size();
  return received_.substr(from);
}

bool TelnetClient::ReadToEnd() {
  auto end = Steady::now() + std::chrono::seconds(15);
  while (ReadSome(SecondsUntil(end))) {
  }
  return closed_;
}

bool TelnetClient::ReadSome(double seconds_left) {
  // Truncates to milliseconds, so 0.0009 seconds left already counts as expired.
  int left = static_cast<int>(seconds_left * 1000);
  if (left <= 0 || closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, left) <= 0) return false;
  char buf[4096];
  ssize_t n = read(fd_, buf, sizeof buf);
  // End of file and read errors both count as closed, so later calls return false at once.
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  received_.append(buf, static_cast<size_t>(n));
  return true;
}

}  // namespace ak::testing
