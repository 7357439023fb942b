// InputField: the kit's only way to read from the caller, with the time rules and the
// sysop's keys served on every pass of its loop.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/door.h"
#include "platform/machine.h"

namespace ak {

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int kStatusEvery = 30;         // seconds between status-line refreshes
constexpr size_t kMaxWrappedLines = 20;  // lines word wrap can move off the screen line
constexpr int kEchoRightEdge = 80;
// A terminal sends a key's whole escape sequence at once; an Esc with nothing after it for
// this long was the Esc key itself, and what comes later is typed anew. Long enough for a
// sequence split over a slow line or two network packets.
constexpr double kKeySequenceWait = 0.5;

// Idle seconds (first and last, both included) in which a serial port is reset.
constexpr int32_t kIdleResetWindows[][2] = {{50, 55}, {110, 115}};

bool InIdleResetWindow(int32_t idle) {
  for (const auto& w : kIdleResetWindows) {
    if (idle >= w[0] && idle <= w[1]) return true;
  }
  return false;
}

// Seconds until the next reset window opens; -1 inside one, 0 after the last.
int32_t SecondsToIdleResetWindow(int32_t idle) {
  if (InIdleResetWindow(idle)) return -1;
  for (const auto& w : kIdleResetWindows) {
    if (idle < w[0]) return w[0] - idle;
  }
  return 0;
}

// The key as the string a PC keyboard read gives: the character, or a zero byte and the
// scan code for an extended key.
std::string KeyString(int key) {
  if (key >= 0 && key < 256) return std::string(1, static_cast<char>(key));
  return std::string{'\0', static_cast<char>((key >> 8) & 0xFF)};
}

// "-1"/0 toggles of the sysop's flags.
int16_t Toggled(int16_t flag) { return flag == -1 ? 0 : -1; }

}  // namespace

int32_t Door::SecondsSince(int32_t second) {
  int32_t d = p_.clock.SecondsOfDay() - second;
  // A large negative difference means midnight came in between: the count goes on, so an
  // idle caller cannot outlast the keyboard timeout by waiting over midnight. A small one
  // means the clock was set back; that is left negative and fires nothing.
  if (d < -kSecondsPerDay / 2) d += kSecondsPerDay;
  return d;
}

void Door::KeyCode(const std::string& key) {
  unsigned lo = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  unsigned hi = key.size() < 2 ? 0 : static_cast<unsigned char>(key[1]);
  cs_.LastKey = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

void Door::PauseSeconds(int16_t seconds) {
  if (p_.transport != nullptr) p_.transport->Flush();
  p_.console.Paint();
  const int monitor_fd = ServeMonitors();
  if (monitor_fd < 0) {
    ak::WaitSeconds(p_.clock, seconds);
    return;
  }
  // The monitors are served through the pause, so that a node listing never waits for it;
  // their keys wait for the next prompt. The caller's hang-up still ends the pause at once.
  PauseWatchingOpenTransports(seconds, monitor_fd, [this] { ServeMonitors(); });
}

int16_t Door::KeyboardTimeoutSeconds() {
  if (cs_.KeyboardTimeout < 60) cs_.KeyboardTimeout = 300;
  return cs_.KeyboardTimeout;
}

void Door::EndAtKeyboardTimeout() {
  NewLines(2);
  const int16_t timeout = KeyboardTimeoutSeconds();
  int minutes = timeout / 60;
  int hundredths = (timeout % 60) * 100 / 60;
  // Two digits once there is a fraction, so that 4 minutes 5 seconds reads 4.08, not 4.8.
  std::string fraction = std::to_string(hundredths);
  if (hundredths > 0 && hundredths < 10) fraction = "0" + fraction;
  DisplayText("Keyboard timeout after " + std::to_string(minutes) + "." + fraction +
                  " minutes . . .",
              12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
  PauseSeconds(3);
  ExitDoor("Y");
}

void Door::CheckTimeLimits(int32_t lastKeySecond) {
  if (lastKeySecond < 1) {
    lastKeySecond = p_.clock.SecondsOfDay();
    cs_.LastKeySecond = lastKeySecond;
  }
  int32_t idle = SecondsSince(lastKeySecond);
  if (idle > KeyboardTimeoutSeconds()) EndAtKeyboardTimeout();
  if (cs_.TimeLeft < 2) {
    NewLines(1);
    DisplayText("Sorry, but your time has expired!", 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
    if (p_.transport != nullptr) p_.transport->Flush();
    ExitDoor("Y");
  }
  p_.console.screen().SetCursor(cs_.CursorRow, cs_.CursorCol);
  if (InIdleResetWindow(idle) && (cs_.LocalMode == 0 || cs_.BaudRate != "LOCAL")) {
    ResetIdlePort();
  }
}

void Door::ResetIdlePort() {
  Transport* t = p_.transport;
  if (t == nullptr) return;  // no port was ever opened: nothing to reset
  // Only a serial line is closed and opened again (it clears a modem or UART that has got
  // stuck). Closing a socket or standard output would hang up on the caller, so there the
  // reset is only the carrier check.
  t->EnableCarrierLossEvent(false);
  if (t->IsSerial()) {
    t->Close();
    PauseSeconds(2);
    ReopenSerialPort();
  }
  if (t->CarrierLost()) HandleCarrierLoss();
  t->EnableCarrierLossEvent(true);
  cs_.LocalMode = 0;
}

void Door::ToggleLocalDisplay() {
  VirtualScreen& v = p_.console.screen();
  if (cs_.LocalDisplay == 0) {
    cs_.LocalDisplay = -1;
    v.SetWindow(1, VirtualScreen::kRows);
    v.ClearRows(24, 25, 0x70);
    v.SetAttr(0x07);
    v.SetWindow(1, 23);
    v.SetCursor(1, 1);
    v.SetCursorVisible(true);
    RefreshStatusLine();
  } else {
    cs_.LocalDisplay = 0;
    v.SetWindow(1, VirtualScreen::kRows);
    v.SetAttr(0x07);
    v.SetCursor(1, 1);
    v.SetCursorVisible(false);
    v.ClearRows(1, VirtualScreen::kRows, 0x07);
  }
}

bool Door::ServeSysopKey(int key) {
  switch (key) {
    case kKeyUp:
      cs_.SysopTimeAdjust = static_cast<int16_t>(cs_.SysopTimeAdjust - 5);
      RefreshStatusLine();
      break;
    case kKeyDown:
      cs_.SysopTimeAdjust = static_cast<int16_t>(cs_.SysopTimeAdjust + 5);
      RefreshStatusLine();
      break;
    case kKeyLeft:
      --cs_.SecurityLevel;
      RefreshStatusLine();
      break;
    case kKeyRight:
      ++cs_.SecurityLevel;
      RefreshStatusLine();
      break;
    case kKeyHome: ToggleKeyLegend(); break;
    case kKeyF3:
      cs_.PrinterOn = Toggled(cs_.PrinterOn);
      cs_.HelpLineShown = 0;
      ToggleKeyLegend();
      break;
    case kKeyF4:
      cs_.PageBell = Toggled(cs_.PageBell);
      cs_.HelpLineShown = 0;
      ToggleKeyLegend();
      break;
    case kKeyF5: SysopShell(); break;
    case kKeyF7:
      cs_.CallerAlarm = Toggled(cs_.CallerAlarm);
      cs_.HelpLineShown = 0;
      ToggleKeyLegend();
      break;
    case kKeyF8: ExitDoor("Y");
    case kKeyF9: ToggleLocalDisplay(); break;
    case kKeyF10:
      if (cs_.ChatActive != 1) SysopChat();
      break;
    case kKeyAltX:
    case kKeyAltN:
      if (cs_.DropFileType == 1 || cs_.DropFileType == 2) {
        std::string flag = key == kKeyAltX ? "X" : "N";
        cs_.SysopFlag = cs_.SysopFlag == flag ? " " : flag;
        if (cs_.LocalDisplay == -1) RefreshStatusLine();
      }
      break;
    case kKeyEsc:
      if (cs_.ChatActive == 1) {
        cs_.InputResult = cs_.Esc;
        return true;
      }
      break;
    default: break;
  }
  return false;
}

int Door::ReadCallerKey(Transport& caller, bool& readSomething) {
  int c = caller.ReadChar();
  if (c < 0) {
    if (caller_keys_.Pending() && SequenceWaitLeft() <= 0) return caller_keys_.Expire();
    return -1;
  }
  readSomething = true;
  if (cs_.UseFossil == 1 && c == '*') return -1;
  int key = caller_keys_.Feed(static_cast<unsigned char>(c));
  if (key == KeySequenceReader::kMore) {
    // Every Esc begins a sequence (or, after another Esc, one with Alt) and its wait.
    if (c == 0x1B) caller_sequence_since_ = p_.clock.Monotonic();
    return -1;
  }
  return key;
}

double Door::SequenceWaitLeft() {
  if (!caller_keys_.Pending()) return 0;
  return std::max(0.0, caller_sequence_since_ + kKeySequenceWait - p_.clock.Monotonic());
}

void Door::WaitForInput(double seconds) {
  Transport* caller = cs_.LocalMode == 0 ? p_.transport : nullptr;
  if (p_.transport != nullptr) p_.transport->Flush();
  p_.console.Paint();
  const int monitor_fd = ServeMonitors();
  if ((caller != nullptr && caller->CharWaiting()) || p_.console.KeyWaiting()) return;

  pollfd fds[4];
  nfds_t n = 0;
  int caller_fd = caller != nullptr ? caller->WaitFd() : -1;
  if (caller_fd >= 0) fds[n++] = pollfd{caller_fd, POLLIN, 0};
  int wake_fd = caller != nullptr ? caller->WakeFd() : -1;  // a hang-up signal wakes us
  if (wake_fd >= 0) fds[n++] = pollfd{wake_fd, POLLIN, 0};
  int key_fd = local_keyboard_gone_ ? -1 : p_.console.KeyFd();
  nfds_t key_slot = n;
  if (key_fd >= 0) fds[n++] = pollfd{key_fd, POLLIN, 0};
  nfds_t monitor_slot = n;
  if (monitor_fd >= 0) fds[n++] = pollfd{monitor_fd, POLLIN, 0};

  if (n == 0) {
    // Nothing to wait on (scripted sessions, or a local run without a terminal): let the
    // clock move, a second at most, so that scripted keys due later come in on time.
    p_.clock.Sleep(std::min(seconds, 1.0));
    return;
  }
  int ready = poll(fds, n, static_cast<int>(std::ceil(std::max(seconds, 0.0) * 1000)));
  if (ready <= 0) return;  // timeout, or a signal (a window resize) woke us
  if (monitor_fd >= 0 && fds[monitor_slot].revents != 0) {
    // A monitor came, sent keys or can take more: served now, and the wake-up is not empty.
    const uint64_t before = Monitors->progress();
    ServeMonitors();
    if (Monitors->progress() != before) {
      input_empty_wakeups_ = 0;
      return;
    }
  }
  if (key_fd >= 0 && (fds[key_slot].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    local_keyboard_gone_ = true;  // the sysop's terminal went away: stop watching it
  }
  // A descriptor that stays ready while the transport reads nothing from it would turn
  // this loop into a busy one; after many empty wake-ups in a row, slow down.
  if (++input_empty_wakeups_ > 100) p_.clock.Sleep(0.05);
}

void Door::InputField(int16_t maxLength, int32_t timeLimit, int16_t echoFg, int16_t echoBg,
                      int16_t autoReturn, const std::string& prompt, int16_t promptFg,
                      int16_t promptBg, int16_t promptRow, int16_t promptCol, int16_t echo) {
  VirtualScreen& local = p_.console.screen();
  local.SetCursorVisible(true);
  cs_.InputResult.clear();
  cs_.LastKeySecond = p_.clock.SecondsOfDay();
  const int32_t entrySecond = cs_.LastKeySecond;
  const int64_t limit = std::llabs(static_cast<int64_t>(timeLimit));

  // Lines that word wrap moved off the screen line, each ending with the blank it was cut at.
  std::vector<std::string> wrapped;
  size_t wrappedLength = 0;

  DisplayText(prompt, promptFg, promptBg, 0, 0, promptRow, promptCol, 0, 0, 0, 1);
  // Where typing starts: after the prompt, so that backspacing into the first wrapped line
  // puts the cursor back behind the typed text rather than inside the prompt.
  const int16_t entryCol = cs_.CursorCol;

  int32_t refreshedSlot = -1;  // the 30-second slot whose boundary refresh has been made
  int32_t previousSecond = -1;

  auto finish = [&] {
    if (cs_.SkipNewline == 1) {
      cs_.SkipNewline = 0;
    } else {
      NewLines(1);
    }
    if (!wrapped.empty()) {
      std::string all;
      for (const std::string& line : wrapped) all += line;
      cs_.InputResult = all + cs_.InputResult;
    }
  };

  auto backspace = [&] {
    if (!cs_.InputResult.empty()) {
      if (cs_.LocalDisplay == -1) {
        RowCol rc = LocalBackspace(local);
        cs_.CursorRow = static_cast<int16_t>(rc.row);
        cs_.CursorCol = static_cast<int16_t>(rc.col);
      } else if (cs_.CursorCol > 1) {
        // The tracked cursor steps back even while the sysop's display is off, or the
        // caller's next echo would land one cell too far right.
        --cs_.CursorCol;
      } else if (cs_.CursorRow > 1) {
        --cs_.CursorRow;
        cs_.CursorCol = kEchoRightEdge;
      }
      SendToCaller("\b \b");
      cs_.InputResult.pop_back();
      local.SetCursor(cs_.CursorRow, cs_.CursorCol);
    }
    if (cs_.InputResult.empty() && !wrapped.empty()) {
      cs_.InputResult = wrapped.back();
      wrapped.pop_back();
      cs_.CursorRow = static_cast<int16_t>(cs_.CursorRow - 1);
      int len = static_cast<int>(cs_.InputResult.size());
      cs_.CursorCol = static_cast<int16_t>(wrapped.empty() ? len + entryCol : len + 1);
      DisplayText("", 0, 0, 0, 0, cs_.CursorRow, cs_.CursorCol, 0, 0, 0, 0);
      wrappedLength = 0;
      for (const std::string& line : wrapped) wrappedLength += line.size();
    }
  };

  // Returns true when the field is complete.
  auto printable = [&](int ch) {
    cs_.LastKeySecond = p_.clock.SecondsOfDay();
    cs_.SuppressCodes = 1;  // colour-code characters are echoed as typed
    size_t soFar = cs_.InputResult.size() + wrappedLength;
    if (maxLength > 0 && soFar == static_cast<size_t>(maxLength) && autoReturn == 0) {
      DisplayText("", 15, 0, 0, 1, 0, 0, 0, 0, 0, 0);  // the caller's bell; the key is dropped
      return false;
    }
    std::string c(1, static_cast<char>(ch));
    if (echo == 1) DisplayText(c, echoFg, echoBg, 0, 0, 0, 0, 0, 0, 0, 1);
    cs_.SuppressCodes = 0;
    cs_.InputResult += c;

    if (cs_.CursorCol >= kEchoRightEdge && wrapped.size() < kMaxWrappedLines) {
      size_t blank = cs_.InputResult.rfind(' ');
      if (blank != std::string::npos) {
        std::string line = cs_.InputResult.substr(0, blank + 1);
        std::string word = cs_.InputResult.substr(blank + 1);
        wrapped.push_back(line);
        wrappedLength += line.size();
        cs_.CursorCol = static_cast<int16_t>(cs_.CursorCol - word.size());
        DisplayText(std::string(word.size(), ' '), echoFg, echoBg, 0, 0, 0, 0, 1, 0, 0, 0);
        DisplayText(word, echoFg, echoBg, 0, 0, 0, 0, 0, 0, 0, 0);
        cs_.InputResult = word;
      }
    }
    soFar = cs_.InputResult.size() + wrappedLength;
    return maxLength > 0 && soFar >= static_cast<size_t>(maxLength) && autoReturn == 1;
  };

  for (;;) {
    CheckTimeLimits(cs_.LastKeySecond);

    int32_t now = p_.clock.SecondsOfDay();
    bool onBoundary = now % kStatusEvery == 0;
    // A boundary slept through (a wait that ended a little late) still gets its refresh.
    bool passedBoundary = previousSecond >= 0 &&
                          now / kStatusEvery != previousSecond / kStatusEvery && !onBoundary;
    // Remembering the slot rather than a flag cleared by a pass between boundaries: an idle
    // caller's loop wakes only on the boundaries, and a flag would stop the refreshes (and
    // the time left going down) after the first.
    const int32_t slot = now / kStatusEvery;
    if ((onBoundary && slot != refreshedSlot) || passedBoundary) {
      RefreshStatusLine();
      refreshedSlot = slot;
    }
    previousSecond = now;

    Transport* caller = cs_.LocalMode == 0 ? p_.transport : nullptr;
    if (caller != nullptr && caller->CarrierLost()) {
      HandleCarrierLoss();  // comes back only before start-up, with the run made local
      caller = cs_.LocalMode == 0 ? p_.transport : nullptr;
    }

    bool readSomething = false;
    int remote = 0;
    if (caller != nullptr) {
      int c = ReadCallerKey(*caller, readSomething);
      if (c > 255) {
        // A cursor or function key of the caller's terminal: a key press, which no field
        // takes (and never a sysop key).
        cs_.LastKeySecond = p_.clock.SecondsOfDay();
        KeyCode(KeyString(c));
      } else {
        remote = c < 0 ? 0 : c;
        // Most terminals send DEL for their Backspace key; taken as a character it would
        // land, invisible, in aliases and wall lines.
        if (remote == 127) remote = 8;
        KeyCode(std::string(1, static_cast<char>(remote)));
      }
    }
    int key = p_.console.ReadKey();
    if (key >= 0) readSomething = true;
    int localChar = (key >= 0 && key < 256) ? key : 0;  // an extended key starts with a 0

    if (remote == 8 || localChar == 8) {
      backspace();
    } else if (remote == 13 || localChar == 13) {
      finish();
      return;
    } else if (remote > 31 || localChar > 31) {
      int ch = localChar > 31 ? localChar : remote;
      if (ch <= 127 && printable(ch)) {
        finish();
        return;
      }
    }

    if (key >= 0) {
      cs_.LastKeySecond = p_.clock.SecondsOfDay();
      KeyCode(KeyString(key));
      if (ServeSysopKey(key)) return;
    }

    if (timeLimit != 0 && SecondsSince(entrySecond) > limit) {
      cs_.InputResult = "-1";
      return;
    }

    if (readSomething) {
      input_empty_wakeups_ = 0;
      continue;
    }

    // Sleep until input comes, or until the next moment a check above could fire.
    int32_t idle = SecondsSince(cs_.LastKeySecond);
    int32_t next = kStatusEvery - p_.clock.SecondsOfDay() % kStatusEvery;
    if (idle <= cs_.KeyboardTimeout) next = std::min(next, cs_.KeyboardTimeout + 1 - idle);
    if (timeLimit != 0) {
      int64_t elapsed = SecondsSince(entrySecond);
      if (elapsed <= limit) next = static_cast<int32_t>(std::min<int64_t>(next, limit + 1 - elapsed));
    }
    if (caller != nullptr && caller->IsSerial()) {
      // Inside a reset window the loop goes round without waiting, as a polling loop would,
      // so the port is reset every other second there (each reset takes 2).
      const int32_t toWindow = SecondsToIdleResetWindow(idle);
      if (toWindow < 0) {
        next = 0;
      } else if (toWindow > 0) {
        next = std::min(next, toWindow);
      }
    }
    double wait = next;
    // Only a caller still on the line can finish or expire a sequence; once the call has
    // gone local a half-read one must not keep the wait at zero and spin the loop.
    if (caller != nullptr && caller_keys_.Pending()) wait = std::min(wait, SequenceWaitLeft());
    if (wait > 0) WaitForInput(wait);
  }
}

}  // namespace ak
