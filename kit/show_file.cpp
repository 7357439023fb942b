// ShowFile: prepared screens and text files, whole when they move the cursor themselves,
// page by page otherwise.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/door.h"
#include "platform/machine.h"

namespace ak {

namespace {

constexpr int kPageLines = 21;

// Text lines of a file. A line ends at CR LF (a bare LF is taken as a line end too, for
// files edited on Unix); the line end is not part of the line. A Ctrl-Z ends the text, so
// the description record that drawing programs append after it is never shown.
std::vector<std::string> TextLines(const std::string& data) {
  std::vector<std::string> lines;
  std::string text = data.substr(0, data.find('\x1a'));
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    size_t end = (lf > start && text[lf - 1] == '\r') ? lf - 1 : lf;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

// Escape, "[", parameters, then A, B, C, D or S in either case: a line that moves the cursor
// relative to where it is (or saves it) only looks right when sent without interruptions.
bool MovesCursor(const std::string& line) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != '\x1b' || line[i + 1] != '[') continue;
    size_t j = i + 2;
    while (j < line.size() && ((line[j] >= '0' && line[j] <= '9') || line[j] == ';')) ++j;
    if (j >= line.size()) break;
    char f = line[j];
    if (f >= 'a' && f <= 'z') f = static_cast<char>(f - 'a' + 'A');
    if (f == 'A' || f == 'B' || f == 'C' || f == 'D' || f == 'S') return true;
  }
  return false;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

void Door::ShowFile(const std::string& name, int16_t pauseAfter, int16_t clearFirst) {
  const std::string file = Trimmed(name);
  LastScreenFile = file;
  std::optional<std::string> data;
  if (FileOpenable(p_.files, file) != 0) data = p_.files.Read(file);
  if (!data) {
    NewLines(1);
    DisplayText("File not found!", 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
    PauseSeconds(2);
    return;
  }

  if (clearFirst == 1) {
    ClearScreen(0);
  } else {
    DisplayText("", 15, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  }

  const std::vector<std::string> lines = TextLines(*data);
  bool whole = false;
  for (const std::string& line : lines) {
    if (MovesCursor(line)) {
      whole = true;
      break;
    }
  }

  VirtualScreen& local = p_.console.screen();
  if (whole) {
    std::string text;
    for (const std::string& line : lines) text += line;
    if (cs_.LocalDisplay == -1) WriteLocal(text + "\r\n");
    // One send, so that no prompt can come between the screen's own cursor moves.
    SendToCaller(text + std::string(1, '\0'));
    cs_.CursorRow = static_cast<int16_t>(std::min<size_t>(lines.size(), INT16_MAX));
  } else {
    int onPage = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (cs_.LocalDisplay == -1) {
        local.SetAttr(0x0F);
        WriteLocal(lines[i] + "\r\n");
      }
      SendToCaller(lines[i] + std::string(1, '\0') + cs_.CrLf);
      cs_.CursorRow = static_cast<int16_t>(cs_.CursorRow + 1);
      cs_.CursorCol = 1;
      // A page prompt after the last line would only clear what was just shown.
      if (++onPage == kPageLines && i + 1 < lines.size()) {
        onPage = 0;
        PromptContinueOrExit();
        if (cs_.InputResult == "E" || cs_.InputResult == "e") break;
        ClearScreen(0);
      }
    }
  }

  if (pauseAfter == 1) PressEnter();
}

}  // namespace ak
