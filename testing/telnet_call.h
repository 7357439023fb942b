// A whole call through the real asphalt program as today's BBS software makes it: the
// caller's telnet client on one end of a loopback TCP connection, the program started with
// the other end inherited and its standard streams on /dev/null.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ak::testing {

// Both ends of a TCP connection on the loopback address: the caller's (close-on-exec) and
// the BBS's (inheritable, as a BBS passes it to a door). -1 on failure.
struct LoopbackConnection {
  int caller = -1;
  int node = -1;
};
LoopbackConnection ConnectOnLoopback();

// Starts `program` with `args` in `dir`, its standard streams on /dev/null; -1 on failure.
pid_t StartInDirectory(const std::string& program, const std::string& dir,
                       const std::vector<std::string>& args);

// The exit code of `pid`, 128 + the signal when killed, or -1 when it had to be killed after
// `seconds`.
int WaitForExit(pid_t pid, double seconds = 15);

// The telnet client's end of the connection: waits for texts, types keys.
class TelnetClient {
 public:
  explicit TelnetClient(int fd) : fd_(fd) {}
  // Waits until `text` has arrived after what earlier waits used up; false after 15 seconds.
  bool WaitFor(const std::string& text);
  void Type(const std::string& keys);
  // What arrives in the next `seconds` (or until the door closes the connection).
  std::string ReadFor(double seconds);
  // Reads until the door closes the connection (true) or 15 seconds passed.
  bool ReadToEnd();
  const std::string& received() const { return received_; }
  // Where the last WaitFor's text ended in received().
  size_t mark() const { return mark_; }

 private:
  bool ReadSome(double seconds_left);
  int fd_;
  std::string received_;
  size_t mark_ = 0;
  bool closed_ = false;
};

}  // namespace ak::testing
