// The door kit: one Door object owns the caller record and the platform services and offers
// the kit's routines. Routines that end the program throw ProgramExit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dropfiles/caller_state.h"
#include "platform/console.h"
#include "platform/platform.h"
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
  [[noreturn]] void HandleCarrierLoss();
  // A run-time error trapped and still pending at exit (0 = none).
  int PendingErrorNumber = 0;
  int PendingErrorLine = 0;
  // The kit's error trap: clears the local screen, reports and ends.
  [[noreturn]] void KitErrorTrap(int lineCode, int errorNumber);

  // ---- input ----
  void InputField(int16_t maxLength, int32_t timeLimit, int16_t echoFg, int16_t echoBg,
                  int16_t autoReturn, const std::string& prompt, int16_t promptFg,
                  int16_t promptBg, int16_t promptRow, int16_t promptCol, int16_t echo);
  void KeyCode(const std::string& key);
  void CheckTimeLimits(int32_t lastKeySecond);

  // ---- remote output and terminal detection ----
  void DetectGraphics();
  void PressEnter();
  void PromptContinueOrExit();

  // ---- file display ----
  void ShowFile(const std::string& name);

  // ---- chat and shell ----
  void SysopChat();
  void SysopShell();
  void RestoreScreen(const std::array<Cell, 2000>& saved);

  // The transport the door opened (owned); null in local mode.
  std::unique_ptr<Transport> owned_transport;

  // Private working state of the kit's routines goes below, grouped by routine.
};

}  // namespace ak
