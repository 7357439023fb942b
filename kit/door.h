// The door kit: one Door object owns the caller record and the platform services and offers
// the kit's routines. Routines that end the program throw ProgramExit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dropfiles/caller_state.h"
#include "kit/command_line.h"
#include "platform/console.h"
#include "platform/monitor_server.h"
#include "platform/platform.h"
#include "platform/terminal_keys.h"
#include "screen/screen.h"

namespace ak {

class Door : public Screen {
 public:
  explicit Door(Platform& platform);
  ~Door() override;

  CallerState state;  // the caller record of the run (also reachable as cs())

  // Set by the game before OpenDoor.
  std::string BaseName;

  // ---- start-up and shutdown ----
  // `args` is the command tail (everything after the program name, joined with blanks).
  void OpenDoor(const std::string& args);
  [[noreturn]] void ExitDoor(const std::string& exitMode);
  // Ends the program through ExitDoor; returns only when called before start-up began
  // (DoorOpen 0), having made the run local.
  void HandleCarrierLoss();
  // A run-time error trapped and still pending at exit (0 = none).
  int PendingErrorNumber = 0;
  int PendingErrorLine = 0;
  // The kit's error trap: clears the local screen, reports and ends.
  [[noreturn]] void KitErrorTrap(int lineCode, int errorNumber, const std::string& detail = "");

  // ---- input ----
  void InputField(int16_t maxLength, int32_t timeLimit, int16_t echoFg, int16_t echoBg,
                  int16_t autoReturn, const std::string& prompt, int16_t promptFg,
                  int16_t promptBg, int16_t promptRow, int16_t promptCol, int16_t echo);
  void KeyCode(const std::string& key);
  void CheckTimeLimits(int32_t lastKeySecond);

  // ---- remote output and terminal detection ----
  void DetectGraphics();

  // ---- pauses ----
  // Every pause of the kit and the game: the caller's output is sent and the sysop's screen
  // brought up to date first, so both see what the pause is for.
  void WaitSeconds(int16_t seconds) { PauseSeconds(seconds); }
  void PressEnter();
  void PromptContinueOrExit();

  // ---- file display ----
  // `pauseAfter` 1: PressEnter once the file is shown; `clearFirst` 1: ClearScreen first,
  // otherwise the cursor only goes home.
  void ShowFile(const std::string& name, int16_t pauseAfter = 0, int16_t clearFirst = 1);

  // ---- chat and shell ----
  void SysopChat();
  void SysopShell();
  void RestoreScreen(const std::array<Cell, 2000>& saved);

  // The transport the door opened (owned); null in local mode.
  std::unique_ptr<Transport> owned_transport;

  // ---- the sysop's monitors (kit/monitors.cpp) ----
  // Serves the local screen and takes the sysop's keys on the node's socket once start-up
  // knows the node; null (the default) serves nothing. Owned by the program.
  MonitorServer* Monitors = nullptr;
  // What a node listing shows beside the caller record: the caller's alias in the game once
  // signed on (set by the game), and the screen file ShowFile showed last.
  std::string CallerGameAlias;
  std::string LastScreenFile;

  // Private working state of the kit's routines goes below, grouped by routine.

  // ---- start-up and shutdown (kit/door.cpp) ----
 private:
  // Opens the caller's port as start-up does (and binds the carrier-loss event); with
  // UseFossil the "Fossil driver not initialized!" end when it cannot be opened. Also the
  // second half of the idle port reset.
  void ReopenSerialPort();
  // The local-screen "ERROR!" page: clear, bell, big letters, `text` at row 20, column 20.
  void ShowLocalErrorPage(const std::string& text);
  void RunDropFileReader();
  void WriteDropFileBack();
  void LocalSetUp();
  // Start-up cannot go on: the failure is logged, then the program ends with
  // kExitCannotServe.
  [[noreturn]] void EndStartup(const std::string& why);
  // The drop file gives the caller no name at all: the caller is told, the sysop's log
  // says why.
  [[noreturn]] void RefuseNamelessCaller();
  std::string port_name_;  // the caller's port as the sysop would name it, for reports
  DoorCommandLine command_line_;  // as OpenDoor found it
  bool local_switch_ = false;   // LOCAL on the command line
  bool stream_caller_ = false;  // /STDIO or /SOCKET:n: the stream always carries a caller
 public:

  // ---- input and chat (kit/input.cpp, prompts.cpp, show_file.cpp, chat.cpp) ----
 private:
  // Acts on one key of the sysop's local keyboard; true when InputField must return at
  // once (Esc during a chat).
  bool ServeSysopKey(int key);
  void ToggleLocalDisplay();
  void ResetIdlePort();
  // Seconds from `second` (seconds after midnight) until now, counted across midnight.
  int32_t SecondsSince(int32_t second);
  // Sends what is buffered, shows the local screen, then blocks until the caller or the
  // local keyboard has something or `seconds` have passed.
  void WaitForInput(double seconds);
  // One pass's read from the caller, with the escape sequences of cursor and function keys
  // put together: -1 when nothing came (or a sequence is still under way), a byte 0-255,
  // or the PC key code of a key that is no character (0 for one without a code). Sets
  // `readSomething` when a byte was taken from the line.
  int ReadCallerKey(Transport& caller, bool& readSomething);
  // Seconds until a sequence under way counts as ended (a lone Esc); 0 when none is.
  double SequenceWaitLeft();
  // KeyboardTimeout, raised to 300 seconds when it is below a minute.
  int16_t KeyboardTimeoutSeconds();
  // The keyboard timeout's goodbye: the message, a pause, ExitDoor "Y".
  [[noreturn]] void EndAtKeyboardTimeout();
  // WaitSeconds after the caller and the local screen have been brought up to date.
  void PauseSeconds(int16_t seconds);
  // Sends the monitors what changed and queues their keys as local keys; returns the
  // descriptor to wait on for them, -1 when there is none.
  int ServeMonitors();
  int input_empty_wakeups_ = 0;   // poll() wake-ups in a row that brought nothing
  KeySequenceReader caller_keys_;     // the caller's cursor and function keys
  double caller_sequence_since_ = 0;  // when the sequence under way began (monotonic)
  bool local_keyboard_gone_ = false;  // the terminal behind KeyFd() hung up
 public:
};

// Whether the caller will be on standard input and output (/STDIO, or DOOR32.SYS naming no
// handle), judged from the command tail before start-up, so the program can keep the sysop's
// console off a terminal that is the caller's.
bool CallerOnStandardStreams(const std::string& args, const Files& files);

}  // namespace ak
