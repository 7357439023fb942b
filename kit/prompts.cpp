// Terminal detection and the two prompts that wait for a key between screens.
#include <string>

#include "kit/door.h"

namespace ak {

namespace {

constexpr int16_t kPromptRow = 23;

// The prompt's own InputField call; an ANSI prompt is wiped afterwards and the cursor goes
// back to where the text was.
template <typename ReadAnswer>
void AwaitAnswer(Door& d, bool ansi, int16_t row, int16_t col, ReadAnswer read) {
  d.cs().SkipNewline = 1;
  read();
  if (ansi) {
    d.ClearToLineEnd(kPromptRow, 1, 0);
    d.cs().CursorRow = row;
    d.cs().CursorCol = col;
  }
}

}  // namespace

void Door::DetectGraphics() {
  if (cs_.LocalMode == 1) {
    cs_.AnsiMode = -1;
    return;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    Transport* t = p_.transport;
    if (t != nullptr) t->FlushInput();
    SendToCaller(cs_.Esc + "[6n");  // where is your cursor?
    PauseSeconds(2);
    if (t == nullptr) continue;
    while (t->CharWaiting()) {
      int c = t->ReadChar();
      if (c < 0) break;
      if (c == '[') {  // any reply of a cursor report will do
        cs_.AnsiMode = -1;
        t->FlushInput();
        return;
      }
    }
  }
  // DOOR32.SYS said the terminal speaks ANSI: some clients never answer the probe.
  if (cs_.DropFileType == 11 && cs_.ColorMode == -1) cs_.AnsiMode = -1;
}

void Door::PressEnter() {
  if (cs_.CursorRow == kPromptRow) NewLines(1);
  const bool ansi = cs_.AnsiMode == -1;
  const int16_t row = cs_.CursorRow, col = cs_.CursorCol;
  if (ansi) {
    ClearToLineEnd(kPromptRow, 1, 0);
    DisplayText(" Press <%}ENTER}> to Continue ", 12, 0, 0, 0, kPromptRow, 1, 0, 1, 0, 1);
  } else {
    if (cs_.CursorRow < kPromptRow) NewLines(1);
    DisplayText(std::string(27, ' ') + " Press <ENTER> to Continue ", 15, 0, 0, 0, 0, 0, 0, 0, 0,
                0);
  }
  // Typing is collected unseen until Enter, and not used.
  AwaitAnswer(*this, ansi, row, col, [this] { InputField(80, 0, 0, 0, 0, "", 11, 0, 0, 0, 0); });
}

void Door::PromptContinueOrExit() {
  if (cs_.CursorRow == kPromptRow) {
    NewLines(1);
  } else {
    ClearToLineEnd(kPromptRow, 1, 0);
  }
  const bool ansi = cs_.AnsiMode == -1;
  const int16_t row = cs_.CursorRow, col = cs_.CursorCol;
  if (ansi) {
    DisplayText(" Press (%}ENTER}) to Continue or (%}E}) to Exit ", 12, 0, 0, 0, kPromptRow, 1, 0,
                1, 0, 1);
  } else {
    if (cs_.CursorRow < kPromptRow) NewLines(1);
    DisplayText(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit", 15, 0, 0, 0, 0,
                0, 1, 0, 0, 0);
  }
  // One key, not echoed.
  AwaitAnswer(*this, ansi, row, col, [this] { InputField(1, 0, 10, 0, 1, "", 11, 0, 0, 0, 0); });
}

}  // namespace ak
