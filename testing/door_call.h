// A BBS's side of a whole call, for tests that start the real door: the door started the way
// a BBS starts it (on a new pseudo-terminal as its session leader, or with a socket on its
// standard streams or inherited), and a scripted caller at the far end that reacts to what
// the door shows.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace ak::testing {

struct DoorLaunch {
  std::vector<std::string> argv = {};  // argv[0] is the program's path
  std::string cwd = {};
  enum class Streams {
    kPty,     // a new 80x25 pty, the door its session leader (Synchronet, ENiGMA)
    kPtyNoSession,  // the same pty but not the door's controlling terminal: no SIGHUP ever
    kSocket,  // one end of a socket pair on standard input and output (socat EXEC)
    kNull,    // /dev/null: the caller comes on an inherited descriptor
  } streams = Streams::kPty;
  std::vector<int> inherit = {};   // descriptors the door keeps, at the same numbers
  std::vector<std::string> env = {};  // NAME=VALUE added to the test's environment
};

struct DoorCall {
  pid_t pid = -1;
  int caller_fd = -1;  // the pty master or the caller's end of the socket pair; -1 for kNull
};

// Starts the door. Every descriptor it creates is close-on-exec in other children, so
// several calls can be started from several threads at once.
DoorCall StartDoor(const DoorLaunch& launch);

// Waits for the door to end: its exit code, 128 + signal number when killed by a signal, or
// -1 when it was still running after `timeout_ms` (it is then killed).
int WaitForDoor(pid_t pid, int timeout_ms);

// The caller's end of the line: reads what the door sends, types keys.
class ScriptedCaller {
 public:
  // `telnet`: the line carries raw telnet, so Enter is CR NUL.
  ScriptedCaller(int fd, bool telnet) : fd_(fd), telnet_(telnet) {}
  ~ScriptedCaller();
  ScriptedCaller(const ScriptedCaller&) = delete;
  ScriptedCaller& operator=(const ScriptedCaller&) = delete;

  // Waits for the first of `texts` to arrive after what earlier waits used up: its index, or
  // -1 when the line closed or `timeout_ms` passed first.
  int WaitForAny(const std::vector<std::string>& texts, int timeout_ms = 15000);
  bool WaitFor(const std::string& text, int timeout_ms = 15000) {
    return WaitForAny({text}, timeout_ms) == 0;
  }
  void Type(const std::string& keys);
  std::string Enter() const { return telnet_ ? std::string("\r\0", 2) : "\r"; }
  // Reads until the door closes the line (true) or `timeout_ms` passed.
  bool ReadToEnd(int timeout_ms = 15000);
  // The caller hangs up: the line is closed from this end.
  void HangUp();
  const std::string& received() const { return received_; }

 private:
  bool ReadSome(int timeout_ms);
  int fd_;
  bool telnet_;
  std::string received_;
  size_t mark_ = 0;
  bool closed_ = false;
};

// What a caller does at each prompt of a whole call. Plays from the start (the ANSI request)
// until the door ends the call: signs up as `alias` when the door asks, types `menuKeys` (one
// entry per visit of the main menu, each answered through the prompts below), then quits
// with Q and declines the top ten. The police are paid $10 and one gang member recruited
// whenever the door asks. With `hangUpAfter` > 0 the caller hangs up instead of
// giving its answer number `hangUpAfter`.
struct CallScript {
  std::string alias = "Razor";
  std::vector<std::string> menuKeys = {};
  int hangUpAfter = 0;
  // Stops at the first main menu without answering it (the call goes on).
  bool stopAtMenu = false;
};
struct CallOutcome {
  bool signedUp = false;     // the door asked to sign up, and the caller did
  bool reachedMenu = false;  // the main menu was shown
  bool askedToQuit = false;  // Q was typed at the main menu
  bool quit = false;         // past the save: the door asked about the top ten after Q
  int paid = 0;              // payments of $10 typed at the police
  bool hungUp = false;
  int answers = 0;           // prompts answered
  std::string failure;       // empty when the call went as scripted
};
CallOutcome PlayCall(ScriptedCaller& caller, const CallScript& script);

}  // namespace ak::testing
