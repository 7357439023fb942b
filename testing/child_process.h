// Runs one of our programs as a child process for a test: with its standard streams on pipes,
// or on a pseudo-terminal the way a sysop's terminal would drive it.
#pragma once

#include <string>
#include <vector>

namespace ak::testing {

struct ChildResult {
  int exit_status = -1;  // the exit code; 128 + signal number when killed; -1 on timeout
  std::string out;       // standard output (on a pty: everything the terminal received)
  std::string err;       // standard error (empty on a pty, where it joins `out`)
  // On a pty: whether the terminal was back in line mode with echo when the program ended.
  bool pty_line_mode_after = false;
  // The trigger of the first dialogue step never reached (empty when all were).
  std::string waiting_for;
};

struct ChildOptions {
  std::vector<std::string> args;  // after the program's name
  int timeout_ms = 10000;
  // Runs the program as the unprivileged user "nobody" when the test runs as root, so that
  // file permissions apply to it (for tests of files that cannot be written or deleted).
  bool unprivileged = false;
};

// One turn of a conversation with a program: once `wait_for` has appeared in its standard
// output (after the previous step's text), `keys` are written to its standard input.
struct DialogStep {
  std::string wait_for;
  std::string keys;
};

// The path of a program built into the same directory as the running test binary.
std::string ProgramBesideTest(const std::string& name);

// Runs `program` in `dir` with its standard streams on pipes, going through `steps`; standard
// input is closed after the last step. Collects the output until the program ends.
ChildResult RunDialog(const std::string& program, const std::string& dir,
                      const std::vector<DialogStep>& steps, const ChildOptions& options = {});

// Runs `program` in `dir` with `input` on standard input (closed after it).
ChildResult RunWithPipes(const std::string& program, const std::string& dir,
                         const std::string& input, const ChildOptions& options = {});

// Runs `program` in `dir` on a new 80x25 pseudo-terminal in its initial (cooked) mode. Once
// the program has written something, `keys` are typed. Collects what the terminal receives
// until the program ends.
ChildResult RunOnPty(const std::string& program, const std::string& dir, const std::string& keys,
                     const ChildOptions& options = {});

}  // namespace ak::testing
