/*
 * Launches the door as a child process the way a BBS would, with its standard streams on a pty, a
 * socket pair or /dev/null, and plays the caller's side over the returned descriptor. StartDoor
 * returns the pid and the caller's end; ScriptedCaller wraps that end; PlayCall drives it through
 * a whole call by matching prompts and typing answers; WaitForDoor collects the exit status.
 * ScriptedCaller keeps all received text plus a mark past the last matched prompt, so each wait
 * looks only at newer output.
 */
#include "testing/door_call.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace ak::testing {
namespace {

using Steady = std::chrono::steady_clock;

// Descriptors are made and the child forked under one lock, so a descriptor of one call never
// leaks into the door of another (a leaked socket end would keep that call's line open).
std::mutex spawn_mutex;

void CloseOnExec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

int StatusOf(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

int MsLeft(Steady::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

DoorCall StartDoor(const DoorLaunch& launch) {
  if (launch.argv.empty()) throw std::invalid_argument("no program");
  // Everything the child needs is prepared before fork: only async-signal-safe calls after.
  std::vector<std::string> envStore;
  // The child's environment is the test's own followed by launch.env. It is built before the lock
  // and fork, so the child has only to call execve.
  for (char** e = environ; *e != nullptr; ++e) envStore.emplace_back(*e);
  for (const std::string& e : launch.env) envStore.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = launch.argv;
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  // openpty and socketpair do not set close-on-exec themselves. Holding the lock until after fork
  // means no other StartDoor can fork while these descriptors still lack the flag.
  std::lock_guard<std::mutex> lock(spawn_mutex);
  int ours = -1, theirs = -1;
  switch (launch.streams) {
    case DoorLaunch::Streams::kPty:
    case DoorLaunch::Streams::kPtyNoSession: {
      winsize ws{};
      ws.ws_row = 25;
      ws.ws_col = 80;
      if (openpty(&ours, &theirs, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
      break;
    }
    case DoorLaunch::Streams::kSocket: {
      int sv[2];
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) throw std::runtime_error("socketpair");
      ours = sv[0];
      theirs = sv[1];
      break;
    }
    case DoorLaunch::Streams::kNull:
      // With kNull only the child's end exists, and `ours` stays -1.
      theirs = open("/dev/null", O_RDWR);
      break;
  }
  if (ours >= 0) CloseOnExec(ours);
  CloseOnExec(theirs);

  pid_t pid = fork();
  if (pid == 0) {
    // Only kPty makes the pty the door's controlling terminal, through a new session.
    // kPtyNoSession skips this, so closing the master sends the door no SIGHUP.
    if (launch.streams == DoorLaunch::Streams::kPty) {
      setsid();
      ioctl(theirs, TIOCSCTTY, 0);
    }
    // dup2's copies on 0, 1 and 2 lose close-on-exec, so they survive execve while `theirs` itself
    // is closed.
    dup2(theirs, 0);
    dup2(theirs, 1);
    dup2(theirs, 2);
    // Clearing FD_CLOEXEC lets the listed descriptors survive execve at their numbers.
    for (int fd : launch.inherit) fcntl(fd, F_SETFD, 0);
    // An ignored SIGPIPE stays ignored across execve, so the door is given the default disposition
    // back.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(launch.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent closes its copy of the child's end whether or not fork worked, so the line closes
  // when the door ends.
  close(theirs);
  if (pid < 0) {
    if (ours >= 0) close(ours);
    throw std::runtime_error("fork");
  }
  return DoorCall{pid, ours};
}

int WaitForDoor(pid_t pid, int timeout_ms) {
  auto end = Steady::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    // The status is polled every 5 ms with WNOHANG. A waitpid error other than EINTR returns -1
    // without killing.
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return StatusOf(status);
    if (r < 0 && errno != EINTR) return -1;
    if (Steady::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Past the deadline the door is killed and then reaped with a blocking wait.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

ScriptedCaller::~ScriptedCaller() {
  if (!closed_ && fd_ >= 0) close(fd_);
}

// Returns true when there may be more to read (data arrived, or a signal interrupted). Returns
// false on timeout or poll error, and on end of file or read error, which also close the line.
bool ScriptedCaller::ReadSome(int timeout_ms) {
  if (closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r < 0 && errno == EINTR) return true;
  if (r <= 0) return false;
  char buf[4096];
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {  // end of file, or EIO on a pty whose door side is gone
    close(fd_);
    closed_ = true;
    return false;
  }
  received_.append(buf, static_cast<size_t>(n));
  return true;
}

int ScriptedCaller::WaitForAny(const std::vector<std::string>& texts, int timeout_ms) {
  auto end = Steady::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t best = std::string::npos;
    int which = -1;
    // The earliest match after mark_ wins. On equal positions the lower index wins, since only a
    // strictly earlier position replaces it.
    for (size_t i = 0; i < texts.size(); ++i) {
      size_t at = received_.find(texts[i], mark_);
      if (at < best) {
        best = at;
        which = static_cast<int>(i);
      }
    }
    if (which >= 0) {
      // Moving the mark past the match keeps the same prompt text from being answered twice.
      // Buffered text is searched before any read, so prompts that arrived before the line closed
      // are still found.
      mark_ = best + texts[static_cast<size_t>(which)].size();
      return which;
    }
    if (!ReadSome(MsLeft(end))) return -1;
  }
}

void ScriptedCaller::Type(const std::string& keys) {
  if (closed_) return;
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = write(fd_, keys.data() + done, keys.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the door has gone; what follows notices the closed line
    done += static_cast<size_t>(n);
  }
}

bool ScriptedCaller::ReadToEnd(int timeout_ms) {
  auto end = Steady::now() + std::chrono::milliseconds(timeout_ms);
  // The result tells whether the line closed; false means the deadline came first.
  while (ReadSome(MsLeft(end))) {
  }
  return closed_;
}

void ScriptedCaller::HangUp() {
  if (closed_) return;
  close(fd_);
  closed_ = true;
}

CallOutcome PlayCall(ScriptedCaller& caller, const CallScript& script) {
  enum Prompt {
    kAnsiRequest,
    kPlay,
    kAlias,
    kConfirmAlias,
    kRecruit,
    kPayCops,
    kMenu,
    kTopTen,
    kContinue,
  };
  // The order must match the Prompt enum, since WaitForAny's index selects the case. The first
  // entry is the ANSI cursor-position request, answered below with a position report.
  const std::vector<std::string> prompts = {
      "\x1b[6n",
      "Would you like to play?",
      "Which Alias would you like to use? ",
      "is the Alias you want to use?",
      "How many would you like to recruit? ",
      "How much would you like to pay? : $",
      "hoice:",
      "Would you like to see the Top Ten List?",
      "to Continue",
  };
  CallOutcome out;
  size_t menuVisits = 0;
  for (;;) {
    int p = caller.WaitForAny(prompts);
    if (p < 0) {
      // A closed line or a timeout ends the loop. The call counts as finished only if the top-ten
      // question came after Q.
      if (!out.quit) out.failure = "the call ended before the caller quit";
      break;
    }
    std::string keys;
    switch (p) {
      case kAnsiRequest: keys = "\x1b[12;1R"; break;
      case kPlay: keys = "y"; break;
      case kAlias: keys = script.alias + caller.Enter(); break;
      case kConfirmAlias: keys = "Y"; break;
      case kRecruit: keys = "1" + caller.Enter(); break;
      case kPayCops: keys = "10" + caller.Enter(); break;
      case kMenu:
        out.reachedMenu = true;
        if (script.stopAtMenu) return out;
        // Menu visits beyond the end of menuKeys are answered with q.
        keys = menuVisits < script.menuKeys.size() ? script.menuKeys[menuVisits] : "q";
        ++menuVisits;
        break;
      case kTopTen: keys = "n"; out.quit = true; break;
      case kContinue: keys = caller.Enter(); break;
    }
    // The hang-up replaces answer number hangUpAfter. For example, with 3, two answers are typed,
    // and at the third prompt the line is closed with nothing typed.
    if (script.hangUpAfter > 0 && out.answers + 1 == script.hangUpAfter) {
      caller.HangUp();
      out.hungUp = true;
      out.quit = false;
      return out;
    }
    caller.Type(keys);
    if (p == kPlay) out.signedUp = true;
    if (p == kPayCops) ++out.paid;
    if (p == kMenu && keys == "q") out.askedToQuit = true;
    ++out.answers;
  }
  return out;
}

}  // namespace ak::testing
