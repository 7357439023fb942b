// Low-level machine services: waiting, file tests, big letters on the local screen, colour
// attributes, copying the local screen, the DOS version.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/console.h"

namespace ak {

class Clock;
class Files;

void WaitSeconds(Clock& clock, int16_t n);
// -1 when missing or the name is empty, 0 when it exists.
int16_t FileMissing(const Files& files, const std::string& name);
// -1 when it can be opened for reading (name cut to 79 characters), else 0.
int16_t FileOpenable(const Files& files, const std::string& name);
// 8 x 8 letters of `text` drawn with the first character of `fill` (full block when empty).
void DrawBigText(VirtualScreen& screen, const std::string& text, const std::string& fill,
                 int row, int col, uint8_t attr);
// Erases the cell before the cursor; returns its 1-based row and column.
struct RowCol { int row; int col; };
RowCol LocalBackspace(VirtualScreen& screen);
uint8_t PackAttribute(int fg, int bg);
struct FgBg { int fg; int bg; };
FgBg UnpackAttribute(uint8_t attr);
void SaveScreen(const VirtualScreen& screen, std::array<Cell, 2000>& buffer);
struct DosVersionInfo { int major; int minor; };
DosVersionInfo DosVersion();
// The 8 x 8 glyph of an ASCII character (rows top first, MSB leftmost).
const std::array<uint8_t, 8>& FontGlyph(unsigned char c);

}  // namespace ak
