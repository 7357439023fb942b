// Field input and plain ANSI output for the sysop's console tools (the installer and the reset
// tool). They run on the local terminal without a full-screen library: output is ANSI text on
// standard output, and answers are read a line at a time with our own small line editor, so
// Backspace works the same whatever the terminal's erase key is, and a script can pipe the
// answers in.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace ak {

// What a refused answer gets before the question is asked again.
inline constexpr std::string_view kRedoFromStart = "Redo from start";

// Turns one typed line into an answer. Blanks (space, tab) around it are dropped; a line that
// starts with a double quote is the text up to the closing quote (to the end of the line when
// there is none), kept as typed, and only blanks may follow the closing quote. nullopt refuses
// the line: a comma outside quotes (it would start a second answer), text after the closing
// quote, or a control character, which would break the one-answer-per-line files written
// from the answers.
std::optional<std::string> ParseField(std::string_view line);

class FieldInput {
 public:
  // kTerminal: keys arrive one at a time from a terminal without echo (see TerminalKeys); they
  // are echoed and edited here (Backspace/Delete, Ctrl-U, Ctrl-D on an empty line ends the
  // input). kStream: a pipe or file; each whole line read is written back followed by CR LF,
  // so the screen reads as if it had been typed.
  enum class Mode { kTerminal, kStream };

  // The longest line kept; further characters of a line are ignored.
  static constexpr size_t kMaxLine = 255;

  FieldInput(std::istream& in, std::ostream& out, Mode mode);

  // Says why an answer cannot be taken (one line), or nothing when it can.
  using Check = std::function<std::optional<std::string>(const std::string& answer)>;

  // Calls `prompt`, reads a line and parses it; a refused line gets "Redo from start" on the
  // row after it and the prompt again, and so does an answer `check` refuses, with its
  // reason instead. nullopt when the input ends first.
  std::optional<std::string> ReadField(const std::function<void()>& prompt,
                                       const Check& check = nullptr);

  // One line without its end (LF, CR LF or, on a terminal, Enter). A last line without an
  // end counts; nullopt when the input ends before any character of a line.
  std::optional<std::string> ReadLine();

 private:
  void Echo(std::string_view bytes);
  void SkipEscapeSequence();

  std::istream& in_;
  std::ostream& out_;
  Mode mode_;
};

// Puts a terminal's keyboard into character-at-a-time mode without echo for FieldInput (signal
// keys stay on) and puts it back on destruction, and on the signals that end the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT), which also get the colours reset on `out_fd`. Does
// nothing when `in_fd` is not a terminal.
class TerminalKeys {
 public:
  TerminalKeys(int in_fd, int out_fd);
  ~TerminalKeys();
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  bool is_terminal() const { return active_; }
  FieldInput::Mode mode() const {
    return active_ ? FieldInput::Mode::kTerminal : FieldInput::Mode::kStream;
  }

 private:
  bool active_ = false;
};

// The whole of a console tool's main(): with --help (-h) or --version (-V) among the
// arguments it prints `usage` or the version and returns 0, touching nothing else. Otherwise
// its body gets the field input on standard input, the screen on standard output, errors on
// standard error and the current directory's files; the keyboard is set up first and the
// terminal and colours are put back however it ends. Returns the body's exit status, or 1
// after reporting an unexpected failure as "<name>: <reason>".
int RunConsoleTool(
    std::string_view name, std::string_view usage, int argc, const char* const* argv,
    const std::function<int(FieldInput&, std::ostream& out, std::ostream& err, const Files&)>&
        body);

// ANSI text for a plain console.
std::string AnsiClearScreen();                // attributes reset, screen cleared, cursor home
std::string AnsiCursorTo(int row, int col);   // 1-based
std::string AnsiColor(int pc_colour);         // PC text colour 0-15 on the default background
inline constexpr std::string_view kAnsiClearToLineEnd = "\x1b[K";
inline constexpr std::string_view kAnsiReset = "\x1b[0m";

}  // namespace ak
