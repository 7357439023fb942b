// The colour-code text printer: every piece of text the door prints to the caller goes
// through DisplayText, which positions, colours, mirrors locally and tracks the cursor.
#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "screen/screen.h"

namespace ak {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kCrLf = "\r\n";
constexpr int kLastRow = 23;
constexpr int kLastCol = 80;

// Colour number a marker character selects; 0 for any other character.
int MarkerColour(char c) {
  switch (c) {
    case '@': return 11;
    case '^': return 12;
    case '|': return 13;
    case '{': return 14;
    case '}': return 15;
    case '~': return 9;
    case '`': return 10;
    default: return 0;
  }
}

bool IsMarker(char c) { return MarkerColour(c) != 0; }
bool IsModifier(char c) { return c == '*' || c == '%'; }
bool IsModifierPair(char a, char b) { return (a == '%' && b == '*') || (a == '*' && b == '%'); }

// Makes a part that starts with its colour sequences blink. A bright colour keeps its "1;"
// sequence in front and gets a copy with attribute digit 5, so it shows bright and
// blinking; a dim one has its own attribute digit turned into 5.
void MakeBlink(std::string& part, const ColorCodes& seq, int colour) {
  if (colour > 7) {
    part.insert(0, seq.fg + seq.bg);
    part[12] = '5';
  } else {
    part[2] = '5';
  }
}

// Drops a modifier (or a pair of them) written in front of a marker from the visible text.
// The scan covers the positions of the text as it was before anything was dropped.
void RemoveModifiers(std::string& v) {
  size_t star = v.find('*');
  size_t pct = v.find('%');
  if (star == std::string::npos && pct == std::string::npos) return;
  size_t start = (star == std::string::npos || pct == std::string::npos) ? 0 : std::min(star, pct);
  const size_t scanned = v.size();
  for (size_t i = start; i < scanned; ++i) {
    if (i + 2 < v.size() && IsModifierPair(v[i], v[i + 1]) && IsMarker(v[i + 2])) v.erase(i, 3);
    if (i + 1 < v.size() && IsModifier(v[i]) && IsMarker(v[i + 1])) v.erase(i, 2);
  }
}

void ApplyCase(std::string& text, int16_t caseMode) {
  if (caseMode == 1) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  } else if (caseMode == -1) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

ColorCodes Screen::BuildColorCodes(int16_t fg, int16_t bg) const {
  static constexpr const char* kFg[16] = {
      "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
      "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  static constexpr const char* kBg[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  ColorCodes out;
  if (cs_.ColorMode == 0) {
    out.fg = std::string(1, kEsc) + "[1;37;";
    out.bg = "40m";
    return out;
  }
  out.fg = std::string(1, kEsc) + ((fg >= 0 && fg <= 15) ? kFg[fg] : kFg[15]);
  out.bg = (bg >= 1 && bg <= 7) ? kBg[bg] : kBg[0];
  return out;
}

void Screen::DisplayText(std::string_view text, int16_t fg, int16_t bg, int16_t blink,
                         int16_t beep, int16_t row, int16_t col, int16_t newline, int16_t centre,
                         int16_t caseMode, int16_t codes) {
  std::string own(text);
  DisplayText(own, fg, bg, blink, beep, row, col, newline, centre, caseMode, codes);
}

void Screen::DisplayText(std::string& text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
                         int16_t row, int16_t col, int16_t newline, int16_t centre,
                         int16_t caseMode, int16_t codes) {
  if (row != 0) cs_.CursorRow = row;
  if (col != 0) cs_.CursorCol = col;

  ApplyCase(text, caseMode);

  const ColorCodes base = BuildColorCodes(fg, bg);
  std::string w = base.fg + base.bg + text;
  if (blink != 0) MakeBlink(w, base, fg);

  std::string v = text;

  if (codes != 0) {
    RemoveModifiers(v);
    if (cs_.SuppressCodes == 0) {
      size_t from = 0;
      for (;;) {
        size_t o = std::string::npos, c = std::string::npos;
        for (size_t i = from; i < w.size(); ++i) {
          if (!IsMarker(w[i])) continue;
          size_t partner = w.find(w[i], i + 1);
          if (partner != std::string::npos) {
            o = i;
            c = partner;
            break;
          }
        }
        if (o == std::string::npos) break;

        const char marker = w[o];
        int segColour = MarkerColour(marker);
        bool segBlink = false;
        size_t dropped = 0;
        if (o >= 2 && IsModifierPair(w[o - 2], w[o - 1])) {
          dropped = 2;
          segColour -= 8;
          segBlink = true;
        } else if (o >= 1 && w[o - 1] == '*') {
          dropped = 1;
          segColour -= 8;
        } else if (o >= 1 && w[o - 1] == '%') {
          dropped = 1;
          segBlink = true;
        }

        for (int k = 0; k < 2; ++k) {
          size_t p = v.find(marker);
          if (p != std::string::npos) v.erase(p, 1);
        }

        const ColorCodes segSeq = BuildColorCodes(static_cast<int16_t>(segColour), bg);
        std::string segment = segSeq.fg + segSeq.bg + w.substr(o + 1, c - o - 1);
        if (segBlink) MakeBlink(segment, segSeq, segColour);
        std::string after = base.fg + base.bg + w.substr(c + 1);
        if (blink != 0) MakeBlink(after, base, fg);

        std::string rebuilt = w.substr(0, o - dropped);
        rebuilt.reserve(w.size() + 48);
        rebuilt.append(kReset).append(segment).append(kReset).append(after);
        w = std::move(rebuilt);
        // The search goes on inside the segment, so segments of other markers may nest.
        from = o + 1;
      }
    }
  }

  cs_.CursorRow = static_cast<int16_t>(std::clamp<int>(cs_.CursorRow, 1, kLastRow));
  cs_.CursorCol = static_cast<int16_t>(std::clamp<int>(cs_.CursorCol, 1, kLastCol));

  if (centre == 1 && v.size() <= 80) {
    int c = (80 - static_cast<int>(v.size())) / 2;
    cs_.CursorCol = static_cast<int16_t>(std::max(c, 1));
  }

  std::string out;
  if (cs_.AnsiMode == -1) {
    out.reserve(w.size() + 16);
    out.push_back(kEsc);
    out.append("[")
        .append(std::to_string(cs_.CursorRow))
        .append(";")
        .append(std::to_string(cs_.CursorCol))
        .append("f");
    out.append(cs_.ColorMode == -1 ? w : v);
    out.append(kReset);
  } else {
    out = v;
  }

  if (cs_.LocalDisplay == -1) {
    VirtualScreen& vs = p_.console.screen();
    vs.SetCursor(cs_.CursorRow, cs_.CursorCol);
    vs.Write(out);
  }

  if (cs_.LocalMode == 0) {
    if (beep != 0) out.push_back('\a');
    SendToCaller(out);
  }

  cs_.CursorCol = static_cast<int16_t>(
      std::min<size_t>(static_cast<size_t>(cs_.CursorCol) + v.size(), kLastCol));

  if (newline != 0) NewLines(1);

  p_.console.screen().SetAttr(0x0F);
  cs_.SuppressCodes = 0;
}

void Screen::NewLines(int16_t count) {
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    SendToCaller(kCrLf);
    if (cs_.LocalDisplay == -1) WriteLocal(kCrLf);
    if (cs_.CursorRow + 1 > kLastRow) {
      cs_.CursorRow = kLastRow;
      // The caller's terminal scrolls one line further than the text window does.
      if (cs_.InputResult != "\r") SendToCaller(kCrLf);
    } else {
      ++cs_.CursorRow;
    }
  }
  cs_.CursorCol = 1;
}

void Screen::SendToCaller(std::string_view bytes) {
  if (cs_.LocalMode != 0) return;
  Transport* t = p_.transport;
  if (t == nullptr || !t->IsOpen()) return;
  // Converted only here, on the way out: everything before counts CP437 bytes, one column
  // each, so the tracked cursor is the same for a UTF-8 terminal.
  if (cs_.Utf8Caller == 1) {
    t->Send(Cp437ToUtf8(bytes));
  } else {
    t->Send(bytes);
  }
}

void Screen::WriteLocal(std::string_view bytes) { p_.console.screen().Write(bytes); }

}  // namespace ak
