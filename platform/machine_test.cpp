/*
 * Tests for the platform layer: waiting on a clock, case-insensitive name lookups in a game
 * folder, big-text drawing with an eight-row font, backspace on a screen, colour attributes,
 * screen saving and the DOS version query. Each test builds its own FakeClock, TempDir or
 * VirtualScreen, so no state passes from one test to another.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clock.h"
#include "platform/files.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

TEST(WaitSecondsTest, SleepsWholeSecondsOnTheClock) {
  // Starts two seconds before midnight (86398 seconds into the day), so three seconds of waiting
  // must wrap SecondsOfDay round to 86398 + 3 - 86400 = 1.
  FakeClock clock({2026, 12, 12, 23, 59, 58});
  // Zero and negative waits must leave the clock where it was.
  WaitSeconds(clock, 0);
  WaitSeconds(clock, -4);
  EXPECT_EQ(clock.SecondsOfDay(), 23 * 3600 + 59 * 60 + 58);
  WaitSeconds(clock, 3);
  EXPECT_EQ(clock.SecondsOfDay(), 1);  // past midnight
}

TEST(FileTestsTest, MissingAndOpenable) {
  testing::TempDir t;
  t.Write("LASTWIN.DAT", "x");
  std::filesystem::create_directory(t / "DIR");
  Files f(t.path());
  // missing and openable use -1 for yes and 0 for no; names are looked up in lower case while the
  // file was written in upper case, so lookups must ignore case.
  struct Case {
    std::string name;
    int missing, openable;
  } cases[] = {
      {"", -1, 0},
      {std::string("\0", 1), -1, 0},
      {"lastwin.dat", 0, -1},
      {std::string("lastwin.dat\0", 12), 0, -1},  // callers end the name with a 0 byte
      {"nothere.dat", -1, 0},
      {"dir", 0, 0},  // a directory exists but is not a file to read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileMissing(f, c.name), c.missing) << c.name;
    EXPECT_EQ(FileOpenable(f, c.name), c.openable) << c.name;
  }
}

TEST(FileTestsTest, OpenableCutsTheNameTo79Characters) {
  testing::TempDir t;
  // A 100-character name whose first 79 characters match the file must still open, since only
  // those 79 count, while 78 characters name no file.
  std::string name79(79, 'n');
  t.Write(name79, "x");
  Files f(t.path());
  EXPECT_EQ(FileOpenable(f, name79 + std::string(21, 'z')), -1);
  EXPECT_EQ(FileOpenable(f, std::string(78, 'n')), 0);
}

TEST(DrawBigTextTest, DrawsGlyphBitsAndLeavesClearCellsAlone) {
  VirtualScreen s;
  // FontTest requires column 0 of every printable glyph to be clear, so this cell at the box's
  // top-left corner must survive the drawing untouched.
  s.Put(8, 20, 'k', 0x02);
  DrawBigText(s, "ERROR!", "#", 8, 20, PackAttribute(31, 4));
  int inked = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = s.At(r, c);
      // Six characters of eight columns span columns 20 to 67, and eight glyph rows span rows 8 to
      // 15.
      bool in_box = r >= 8 && r <= 15 && c >= 20 && c <= 67;
      int ch = in_box ? "ERROR!"[(c - 20) / 8] : 0;
      // Column offset 0 tests bit 0x80 and offset 7 bit 0x01; for example column 29 is glyph 1
      // ('R') and bit 0x40.
      bool bit = in_box && (FontGlyph(ch)[r - 8] & (0x80 >> ((c - 20) % 8)));
      if (bit) {
        ++inked;
        // Inked cells take the fill character and the packed attribute; PackAttribute(31, 4) is
        // 0xCF, as AttributeTest checks.
        EXPECT_EQ(cell, (Cell{'#', 0xCF})) << r << "," << c;
      } else if (r == 8 && c == 20) {
        EXPECT_EQ(cell, (Cell{'k', 0x02}));
      } else {
        EXPECT_EQ(cell, Cell{}) << r << "," << c;
      }
    }
  }
  // More than one inked cell per character on average, so a drawing that inks almost nothing
  // fails.
  EXPECT_GT(inked, 6 * 8);
}

TEST(DrawBigTextTest, EmptyFillDrawsFullBlocksAndEmptyTextNothing) {
  VirtualScreen s;
  // Empty text must draw nothing at all.
  DrawBigText(s, "", "#", 1, 1, 0x07);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.RowText(r), std::string(80, ' '));
  // An empty fill string makes the ink cells full-block bytes instead of a fill character.
  DrawBigText(s, "I", "", 1, 1, 0x07);
  EXPECT_EQ(s.RowText(1).substr(0, 8), std::string("  \xdb\xdb\xdb   "));
  EXPECT_EQ(s.RowText(2).substr(0, 8), std::string("   \xdb    "));
}

TEST(FontTest, PrintableCharactersHaveInkAndStayInTheirBox) {
  for (int c = 0; c < 256; ++c) {
    const auto& g = FontGlyph(static_cast<unsigned char>(c));
    int ink = 0;
    for (uint8_t row : g) ink += __builtin_popcount(row);
    // Space, the controls and everything from 127 up must have no ink; 33 to 126 need some.
    if (c > 32 && c < 127) {
      EXPECT_GT(ink, 0) << c;
      // The bottom glyph row stays empty.
      EXPECT_EQ(g[7], 0) << c;
      for (uint8_t row : g) EXPECT_EQ(row & 0x83, 0) << c;  // first and last two columns clear
    } else {
      EXPECT_EQ(ink, 0) << c;
    }
  }
}

TEST(LocalBackspaceTest, StepsBackOverTheLineStart) {
  struct Case {
    int row, col, erased_row, erased_col;
  } cases[] = {{5, 1, 4, 80}, {5, 10, 5, 9}, {1, 1, 1, 1}, {1, 2, 1, 1}};
  for (const Case& c : cases) {
    VirtualScreen s;
    s.Put(c.erased_row, c.erased_col, 'x', 0x1E);
    s.SetCursor(c.row, c.col);
    RowCol rc = LocalBackspace(s);
    EXPECT_EQ(rc.row, c.erased_row);
    EXPECT_EQ(rc.col, c.erased_col);
    EXPECT_EQ(s.At(c.erased_row, c.erased_col), (Cell{' ', 0x1E}));
  }
}

TEST(AttributeTest, PackAndUnpack) {
  // The expected bytes split as 0x80 + 0x40 + 0x0F for fg 31 and bg 4, and as 0x10 + 0x0E for fg
  // 14 and bg 1.
  EXPECT_EQ(PackAttribute(31, 4), 0xCF);
  EXPECT_EQ(PackAttribute(14, 1), 0x1E);
  EXPECT_EQ(PackAttribute(0, 0), 0x00);
  auto u = UnpackAttribute(0xCF);
  EXPECT_EQ(u.fg, 31);
  EXPECT_EQ(u.bg, 4);
  u = UnpackAttribute(0x1E);
  EXPECT_EQ(u.fg, 14);
  EXPECT_EQ(u.bg, 1);
  // Every byte must survive unpacking and packing again, so no two attributes unpack to the same
  // pair.
  for (int a = 0; a < 256; ++a) {
    FgBg p = UnpackAttribute(static_cast<uint8_t>(a));
    EXPECT_EQ(PackAttribute(p.fg, p.bg), a);
  }
}

TEST(SaveScreenTest, CopiesAllCellsInOrder) {
  VirtualScreen s;
  s.Put(1, 1, 'a', 0x01);
  s.Put(2, 1, 'b', 0x02);
  s.Put(25, 80, 'z', 0x4F);
  std::array<Cell, 2000> buf{};
  SaveScreen(s, buf);
  EXPECT_EQ(buf[0], (Cell{'a', 0x01}));
  // Cells are stored row by row, 80 per row: row 2, column 1 is index 80, and row 25, column 80 is
  // index 24 * 80 + 79 = 1999.
  EXPECT_EQ(buf[80], (Cell{'b', 0x02}));
  EXPECT_EQ(buf[1999], (Cell{'z', 0x4F}));
  // An untouched cell copies as a default Cell.
  EXPECT_EQ(buf[1], Cell{});
}

TEST(DosVersionTest, AtLeastThree) { EXPECT_GE(DosVersion().major, 3); }

}  // namespace
}  // namespace ak
