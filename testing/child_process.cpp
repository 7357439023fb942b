/*
 * Starts a test program as a child in a given directory and collects its output. RunDialog feeds
 * standard input over pipes in steps, each triggered by text in standard output; RunWithPipes is a
 * one-step dialogue; RunOnPty runs the program on a pseudo-terminal instead. The unnamed-namespace
 * helpers build argv, do the work between fork and exec, drain descriptors, clamp the deadline and
 * reap the child, killing it first when the deadline has passed.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace ak::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A killed child gives 128 + its signal number; any other state gives -1.
int StatusOf(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

// argv for execv, pointing into `storage`.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args,
                        std::vector<std::string>& storage) {
  // `storage` must outlive the returned vector and stay unchanged, since the pointers refer to its
  // strings' buffers. The list ends with nullptr as execv requires.
  storage.clear();
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void ExecInChild(const char* dir, char* const* argv, bool unprivileged) {
  // Distinct exit codes tell the failures apart: 126 when the directory cannot be entered, 125
  // when dropping privileges fails, and 127 when execv fails. execv takes the path as given, with
  // no PATH search.
  if (chdir(dir) != 0) _exit(126);
  if (unprivileged && geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    // Supplementary groups and the group are dropped before the user, because after setuid to an
    // unprivileged user the process could no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
  }
  execv(argv[0], argv);
  _exit(127);
}

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // The result is clamped at 0, which callers treat as timed out.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Appends what is readable on fd; false at its end (or EIO, a pty whose other side closed).
bool Drain(int fd, std::string& into) {
  char buf[4096];
  // A read of 0 (end of file), or an error other than EINTR or EAGAIN, reports the stream closed.
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

int Reap(pid_t pid, bool timed_out) {
  // On timeout the child is killed first so that the blocking waitpid returns. waitpid is retried
  // while a signal interrupts it.
  if (timed_out) kill(pid, SIGKILL);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  return timed_out ? -1 : StatusOf(wstatus);
}

}  // namespace

std::string ProgramBesideTest(const std::string& name) {
  // This reads the running binary's path from /proc, so it works only on Linux.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

ChildResult RunDialog(const std::string& program, const std::string& dir,
                      const std::vector<DialogStep>& steps, const ChildOptions& options) {
  std::vector<std::string> storage;
  std::vector<char*> argv = Argv(program, options.args, storage);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps the pipes out of the exec'd program except where dup2 places them on 0, 1 and
  // 2, since dup2's copies do not carry the flag.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // With SIGPIPE ignored, writing to a program that has stopped reading fails with an error
  // instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    ExecInChild(dir.c_str(), argv.data(), options.unprivileged);
  }
  // The parent closes the child's ends, so end of file on the output pipes arrives once the
  // program's copies close.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  ChildResult result;
  const auto deadline = Clock::now() + std::chrono::milliseconds(options.timeout_ms);
  int in_fd = in_pipe[1];
  size_t step = 0;        // the step whose keys are due next
  size_t seen_from = 0;   // where in the output the next trigger is looked for
  std::string pending;    // keys found due but not yet written
  bool out_open = true, err_open = true, timed_out = false;
  while (out_open || err_open) {
    // Triggers are searched in order, each starting after the end of the previous match, and only
    // one step's keys are pending at a time. An empty wait_for matches at once, which is how
    // RunWithPipes writes its input immediately.
    while (pending.empty() && step < steps.size()) {
      size_t at = result.out.find(steps[step].wait_for, seen_from);
      if (at == std::string::npos) break;
      seen_from = at + steps[step].wait_for.size();
      pending = steps[step++].keys;
    }
    // Once every step's keys are written, standard input is closed so the program sees end of
    // file.
    if (in_fd >= 0 && pending.empty() && step == steps.size()) {
      close(in_fd);
      in_fd = -1;
    }
    // poll ignores entries with a negative descriptor, so closed streams and an idle input drop
    // out of the wait.
    pollfd fds[3] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                     {err_open ? err_pipe[0] : -1, POLLIN, 0},
                     {pending.empty() ? -1 : in_fd, POLLOUT, 0}};
    int left = RemainingMs(deadline);
    if (left == 0) {
      timed_out = true;
      break;
    }
    // The loop runs until both output streams reach end of file, not until the child exits.
    if (poll(fds, 3, left) < 0 && errno != EINTR) break;
    if (fds[0].revents) out_open = Drain(out_pipe[0], result.out);
    if (fds[1].revents) err_open = Drain(err_pipe[0], result.err);
    if (fds[2].revents) {
      ssize_t n = write(in_fd, pending.data(), pending.size());
      if (n > 0) pending.erase(0, static_cast<size_t>(n));
      if (n < 0) {  // the program stopped reading
        close(in_fd);
        in_fd = -1;
        pending.clear();
        // Setting step to the end also leaves waiting_for empty after a failed write.
        step = steps.size();
      }
    }
  }
  if (step < steps.size()) result.waiting_for = steps[step].wait_for;
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  result.exit_status = Reap(pid, timed_out);
  return result;
}

ChildResult RunWithPipes(const std::string& program, const std::string& dir,
                         const std::string& input, const ChildOptions& options) {
  return RunDialog(program, dir, {{"", input}}, options);
}

ChildResult RunOnPty(const std::string& program, const std::string& dir, const std::string& keys,
                     const ChildOptions& options) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  std::vector<std::string> storage;
  std::vector<char*> argv = Argv(program, options.args, storage);
  int master = -1;
  // forkpty makes the child a session leader whose controlling terminal and standard streams are
  // the new pty.
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) ExecInChild(dir.c_str(), argv.data(), options.unprivileged);

  ChildResult result;
  const auto deadline = Clock::now() + std::chrono::milliseconds(options.timeout_ms);
  bool typed = keys.empty(), timed_out = false;
  for (;;) {
    pollfd fd = {master, POLLIN, 0};
    int left = RemainingMs(deadline);
    if (left == 0) {
      timed_out = true;
      break;
    }
    if (poll(&fd, 1, left) < 0 && errno != EINTR) break;
    if (fd.revents == 0) continue;
    // Reading the master fails once the child's side is closed, which ends the loop.
    if (!Drain(master, result.out)) break;
    // The program sets up its keyboard before it writes, so typing after its first output
    // never races its terminal settings.
    if (!typed && !result.out.empty()) {
      for (size_t done = 0; done < keys.size();) {
        ssize_t n = write(master, keys.data() + done, keys.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      typed = true;
    }
  }
  termios attrs{};
  // The terminal's settings are read through the master after the output has ended. Both ICANON
  // and ECHO set means the program put back line mode.
  result.pty_line_mode_after = tcgetattr(master, &attrs) == 0 &&
                               (attrs.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
  close(master);
  result.exit_status = Reap(pid, timed_out);
  return result;
}

}  // namespace ak::testing
