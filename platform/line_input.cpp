/*
 * Reads console answers a line at a time and writes ANSI text. ReadField loops through the prompt,
 * ReadLine, ParseField and the optional check until an answer is taken or the input ends. ReadLine
 * does its own editing and key-by-key echo in terminal mode, and writes each whole line back in
 * stream mode. TerminalKeys switches the keyboard to single keys and keeps the old settings in
 * file-level globals, so a signal handler can put them back; RunConsoleTool sets these up around a
 * tool's body.
 */
#include "platform/line_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <iostream>

#include "platform/program_info.h"

namespace ak {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

constexpr char kCtrlD = 0x04;
constexpr char kBackspace = 0x08;
constexpr char kCtrlU = 0x15;
constexpr char kEsc = 0x1B;
constexpr char kDelete = 0x7F;

}  // namespace

std::optional<std::string> ParseField(std::string_view line) {
  size_t begin = 0;
  while (begin < line.size() && IsBlank(line[begin])) ++begin;
  size_t end = line.size();
  while (end > begin && IsBlank(line[end - 1])) --end;
  std::string_view text = line.substr(begin, end - begin);

  std::string_view answer = text;
  if (!text.empty() && text.front() == '"') {
    size_t close = text.find('"', 1);
    // With no closing quote the rest of the trimmed line is the answer: "\"open to the end, ok"
    // gives "open to the end, ok".
    if (close == std::string_view::npos) {
      answer = text.substr(1);
    } else {
      // After the closing quote only blanks may follow, and those were trimmed already.
      if (close + 1 != text.size()) return std::nullopt;
      answer = text.substr(1, close - 1);
    }
  } else if (text.find(',') != std::string_view::npos) {
    return std::nullopt;
  }
  // A tab is allowed inside the answer; any other control character, such as CR or NUL, refuses
  // the whole line.
  for (unsigned char c : answer) {
    if (IsControl(c) && c != '\t') return std::nullopt;
  }
  return std::string(answer);
}

FieldInput::FieldInput(std::istream& in, std::ostream& out, Mode mode)
    : in_(in), out_(out), mode_(mode) {}

std::optional<std::string> FieldInput::ReadField(const std::function<void()>& prompt,
                                                  const Check& check) {
  for (;;) {
    prompt();
    std::optional<std::string> line = ReadLine();
    // This also happens while re-asking, so input that keeps being refused ends instead of
    // looping.
    if (!line) return std::nullopt;
    std::optional<std::string> answer = ParseField(*line);
    if (!answer) {
      Echo(kRedoFromStart);
      Echo("\r\n");
      continue;
    }
    // Without a check every parsed answer is taken.
    std::optional<std::string> reason = check ? check(*answer) : std::nullopt;
    if (!reason) return answer;
    Echo(*reason);
    Echo("\r\n");
  }
}

void FieldInput::Echo(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out_.flush();
}

// Arrow and function keys arrive as ESC [ ... or ESC O x; they edit nothing here and must not
// end up in the answer.
void FieldInput::SkipEscapeSequence() {
  int next = in_.peek();
  if (next != '[' && next != 'O') return;
  in_.get();
  if (next == 'O') {
    // After ESC O exactly one more byte is consumed, as in ESC O A.
    in_.get();
    return;
  }
  // A sequence after ESC [ ends at its first byte in 0x40-0x7E; in ESC [ D that is the D. If the
  // input ends first, the loop stops there.
  for (int c = in_.get(); c != std::char_traits<char>::eof(); c = in_.get()) {
    if (c >= 0x40 && c <= 0x7E) return;
  }
}

std::optional<std::string> FieldInput::ReadLine() {
  const bool terminal = mode_ == Mode::kTerminal;
  out_.flush();
  std::string line;
  bool any = false;  // a character of this line was read, so it exists even if empty
  for (;;) {
    int c = in_.get();
    if (c == std::char_traits<char>::eof()) {
      in_.clear(in_.rdstate() & ~std::ios::failbit);
      // Input that ends right after a line end has no further line; input that ends mid-line
      // returns what was read, so a last "last" without LF still counts.
      if (!any) return std::nullopt;
      break;
    }
    any = true;
    char ch = static_cast<char>(c);
    // In terminal mode CR ends the line like LF; in stream mode a CR is dropped, so CR LF ends one
    // line, not two.
    if (ch == '\n' || (terminal && ch == '\r')) break;
    if (ch == '\r') continue;  // CR LF line ends from DOS-made scripts
    if (ch == kBackspace || ch == kDelete) {
      if (line.empty()) continue;
      // A UTF-8 character from the terminal goes as a whole, as it took one column.
      while (line.size() > 1 && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) {
        line.pop_back();
      }
      line.pop_back();
      // "\b \b" moves left, writes a blank over the character and moves left again, erasing one
      // column.
      if (terminal) Echo("\b \b");
      continue;
    }
    if (ch == kCtrlU) {
      if (terminal) {
        for (size_t i = 0; i < line.size(); ++i) {
          // One erase per character start, not per byte, so a UTF-8 letter erases one column.
          if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) Echo("\b \b");
        }
      }
      line.clear();
      continue;
    }
    // On a stream Ctrl-D is kept as a control character, so ParseField refuses the line.
    if (ch == kCtrlD && terminal) {
      if (line.empty()) return std::nullopt;
      continue;
    }
    if (ch == kEsc) {
      SkipEscapeSequence();
      continue;
    }
    if (ch == '\t') ch = ' ';
    // Stray control keys on a terminal are not typed into the answer; from a stream they are
    // kept, so that ParseField refuses the line instead of silently changing it.
    if (terminal && IsControl(static_cast<unsigned char>(ch))) continue;
    // Characters past kMaxLine are dropped but the line is still read to its end, so the next
    // field starts on the next line.
    if (line.size() >= kMaxLine) continue;
    line.push_back(ch);
    if (terminal) Echo(std::string_view(&ch, 1));
  }
  if (terminal) {
    Echo("\r\n");
  } else {
    // Control characters are shown as '?', so echoing a piped line cannot move the cursor; the
    // returned line keeps them for ParseField.
    std::string shown = line;
    for (char& ch : shown) {
      if (IsControl(static_cast<unsigned char>(ch))) ch = '?';
    }
    Echo(shown);
    Echo("\r\n");
  }
  return line;
}

// ---- Terminal keyboard mode ----

namespace {

// The one terminal the program changed, for the signal handler.
struct SavedTerminal {
  int in_fd = -1;
  int out_fd = -1;
  termios attrs{};
};
SavedTerminal g_saved;
// A sig_atomic_t, so the handler can tell whether g_saved holds settings; set after g_saved is
// filled, cleared by the destructor.
volatile sig_atomic_t g_saved_valid = 0;

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, kEndingSignals.size()> g_previous_actions;

// Puts back the saved settings and resets the colours using only tcsetattr and write, then
// restores the default action and raises the signal again so the program ends the way that signal
// normally ends it.
void RestoreOnSignal(int sig) {
  if (g_saved_valid) {
    tcsetattr(g_saved.in_fd, TCSANOW, &g_saved.attrs);
    static constexpr char kTail[] = "\x1b[0m\r\n";
    ssize_t ignored = write(g_saved.out_fd, kTail, sizeof kTail - 1);
    (void)ignored;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

TerminalKeys::TerminalKeys(int in_fd, int out_fd) {
  termios attrs{};
  // Without a terminal nothing is saved and active_ stays false, so mode() gives kStream and the
  // destructor does nothing.
  if (!isatty(in_fd) || tcgetattr(in_fd, &attrs) != 0) return;
  g_saved.in_fd = in_fd;
  g_saved.out_fd = out_fd;
  g_saved.attrs = attrs;
  g_saved_valid = 1;

  struct sigaction action {};
  action.sa_handler = RestoreOnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    // The previous actions are kept in the same order so the destructor can put each one back.
    sigaction(kEndingSignals[i], &action, &g_previous_actions[i]);
  }

  // With canonical mode and echo off FieldInput gets each key at once and echoes it itself; ISIG
  // keeps Ctrl-C as SIGINT, and ICRNL turns Enter's CR into LF. VMIN 1 with VTIME 0 makes a read
  // wait for one key.
  attrs.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  attrs.c_lflag |= ISIG;
  attrs.c_iflag |= ICRNL;
  attrs.c_cc[VMIN] = 1;
  attrs.c_cc[VTIME] = 0;
  tcsetattr(in_fd, TCSANOW, &attrs);
  active_ = true;
}

TerminalKeys::~TerminalKeys() {
  if (!active_) return;
  tcsetattr(g_saved.in_fd, TCSANOW, &g_saved.attrs);
  g_saved_valid = 0;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &g_previous_actions[i], nullptr);
  }
}

int RunConsoleTool(
    std::string_view name, std::string_view usage, int argc, const char* const* argv,
    const std::function<int(FieldInput&, std::ostream& out, std::ostream& err, const Files&)>&
        body) {
  switch (FindInfoRequest(argc, argv)) {
    case InfoRequest::kHelp:
      std::cout << usage << std::flush;
      return 0;
    case InfoRequest::kVersion:
      std::cout << VersionText(name) << std::flush;
      return 0;
    case InfoRequest::kNone:
      break;
  }
  try {
    // keys is declared inside the try, so its destructor restores the terminal before the catch
    // writes the error.
    TerminalKeys keys(STDIN_FILENO, STDOUT_FILENO);
    FieldInput input(std::cin, std::cout, keys.mode());
    Files files(".");
    return body(input, std::cout, std::cerr, files);
  } catch (const std::exception& e) {
    // The colours are reset so the error text does not appear in the body's last colour.
    std::cout << kAnsiReset << std::flush;
    std::cerr << "\n" << name << ": " << e.what() << "\n";
    return 1;
  }
}

// ---- ANSI text ----

std::string AnsiClearScreen() { return "\x1b[0m\x1b[2J\x1b[H"; }

std::string AnsiCursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string AnsiColor(int pc_colour) {
  // PC colour order is black blue green cyan red magenta brown white; ANSI swaps blue/red.
  static constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Bit 3 picks the bright (bold) form and bits 0-2 the hue: 12 is 8 + 4, red, giving ESC[0;1;31m.
  // Higher bits are masked off.
  int c = pc_colour & 15;
  std::string sgr = c >= 8 ? "\x1b[0;1;3" : "\x1b[0;3";
  return sgr + std::to_string(kAnsiOf[c & 7]) + "m";
}

}  // namespace ak
