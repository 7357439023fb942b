// The PC character set (code page 437) in Unicode: for the sysop's terminal, which paints the
// local screen, and for callers whose terminals speak UTF-8 rather than CP437.
#pragma once

#include <string>
#include <string_view>

namespace ak {

// The Unicode character of a CP437 byte, control range included (0 shows as a blank).
char32_t Cp437ToUnicode(unsigned char c);

// Appends the UTF-8 encoding of `cp` to `out`.
void AppendUtf8(std::string& out, char32_t cp);

// A stream of CP437 bytes for a UTF-8 terminal: every byte above 126 and every control byte
// that a DOS screen shows as a glyph becomes the UTF-8 form of that glyph. The bytes a
// terminal acts on pass unchanged (NUL, BEL, BS, TAB, LF, FF, CR and ESC, and so every ANSI
// sequence, whose bytes are all ASCII), so each glyph still takes one column.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace ak
