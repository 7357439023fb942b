/*
 * Checks the drop-file building blocks against exact values: line splitting with every ending and
 * the Ctrl-Z rule, line-end detection and the writer, and LineTable's trimming, padding and 16-bit
 * clamping. It also covers the byte layout of record fields, the error numbers of out-of-range
 * writes and failed bounds checks, and record splicing.
 */
#include "dropfiles/records.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/errors.h"

namespace ak {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, AcceptsEveryLineEndAndTakesCtrlZOnlyAsTheLastByte) {
  EXPECT_EQ(SplitLines("a\r\nb\r\n", 10), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb\n", 10), (Lines{"a", "b"}));
  // A bare CR ends a line, and a last line without an ending still counts.
  EXPECT_EQ(SplitLines("a\rb", 10), (Lines{"a", "b"}));
  // Two CR LF pairs in a row leave an empty line between them.
  EXPECT_EQ(SplitLines("a\r\n\r\nc", 10), (Lines{"a", "", "c"}));
  EXPECT_EQ(SplitLines("a\n\nc\n", 10), (Lines{"a", "", "c"}));
  // A Ctrl-Z after the last CR LF is dropped and adds no line.
  EXPECT_EQ(SplitLines("a\r\nb\r\n\x1a", 10), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\r\nb\x1a", 10), (Lines{"a", "b"}));
  // Inside the text it is a character of its line (a name, a comment), not the end.
  EXPECT_EQ(SplitLines("a\x1a" "b\r\nc\r\n", 10), (Lines{"a\x1a" "b", "c"}));
  // A Ctrl-Z alone on a middle line is kept as that line's text.
  EXPECT_EQ(SplitLines("a\r\n\x1a\r\nc\r\n", 10), (Lines{"a", "\x1a", "c"}));
  EXPECT_EQ(SplitLines("", 10), Lines{});
  // Only 2 of the 4 lines are taken.
  EXPECT_EQ(SplitLines("1\n2\n3\n4\n", 2), (Lines{"1", "2"}));
  // The length is given explicitly so the NUL stays inside the string; it stays inside the line as
  // well.
  EXPECT_EQ(SplitLines(std::string("x\0y\n", 4), 10), Lines{std::string("x\0y", 3)});
}

TEST(LineEndOf, TheFirstLineEndTells) {
  EXPECT_EQ(LineEndOf("a\nb\r\n"), "\n");
  // An LF at position 0 has no CR before it, so it counts as bare.
  EXPECT_EQ(LineEndOf("\nb"), "\n");
  EXPECT_EQ(LineEndOf("a\r\nb\n"), "\r\n");
  EXPECT_EQ(LineEndOf("a"), "\r\n");
  // The writer ends the last line too, with the line end it was given.
  EXPECT_EQ(LineWriter("\n").Add("a").Add(int16_t{7}).data(), "a\n7\n");
}

TEST(LineTable, WideNumbersAreClampedWhereAskedFor) {
  LineTable t(SplitLines("32767\n32768\n999999\n-40000\n32767.5\n12 calls\n\n", 8), 8);
  // 32768 and 999999 clamp to 32767, and -40000 to -32768. 32767.5 sits on the upper bound, so it
  // does not fit. "12 calls" gives its leading 12, and the empty seventh line gives 0, which fits.
  const bool fits[] = {true, false, false, false, false, true, true};
  const int16_t clamped[] = {32767, 32767, 32767, -32768, 32767, 12, 0};
  for (size_t n = 1; n <= 7; ++n) {
    EXPECT_EQ(t.FitsInt16(n), fits[n - 1]) << n;
    EXPECT_EQ(t.ClampedInt16(n), clamped[n - 1]) << n;
  }
}

TEST(LineTable, MissingLinesAreEmptyAndNumbersComeFromTrimmedText) {
  LineTable t(SplitLines("  45 minutes \r\nY \r\nyes\r\n", 5), 5);
  EXPECT_EQ(t.present(), 3u);
  EXPECT_EQ(t.Raw(1), "  45 minutes ");
  EXPECT_EQ(t.Text(1), "45 minutes");
  EXPECT_EQ(t.Int16(1), 45);
  EXPECT_TRUE(t.Yes(2));
  // Yes needs exactly "Y" after trimming, so "yes" is false.
  EXPECT_FALSE(t.Yes(3));
  EXPECT_EQ(t.Raw(5), "");
  EXPECT_EQ(t.Raw(0), "");
  EXPECT_EQ(t.Raw(99), "");
  // An empty padded line reads as 0, and so does "yes" below it, which has no leading number.
  EXPECT_EQ(t.Int32(4), 0);
  EXPECT_EQ(t.Int16(3), 0);
}

TEST(RecordFields, LittleEndianAndBlankPadded) {
  std::array<uint8_t, 16> rec{};
  RecordBytes r(rec);
  PutInt16(r, 0, -2);
  PutUInt16(r, 2, 35124);
  PutInt32(r, 4, -100000);
  PutByte(r, 8, 255);
  PutText(r, 9, 4, "AB");
  PutText(r, 13, 3, "TOOLONG");
  // 35124 is 0x8934, stored as 34 89. -100000 is 0xFFFE7960, stored as 60 79 FE FF. "TOOLONG" is
  // cut to "TOO".
  const std::array<uint8_t, 16> want = {0xFE, 0xFF, 0x34, 0x89, 0x60, 0x79, 0xFE, 0xFF,
                                        0xFF, 'A',  'B',  ' ',  ' ',  'T',  'O',  'O'};
  EXPECT_EQ(rec, want);
  EXPECT_EQ(GetInt16(r, 0), -2);
  EXPECT_EQ(GetUInt16(r, 2), 35124);
  EXPECT_EQ(GetInt16(r, 2), 35124 - 65536);
  EXPECT_EQ(GetInt32(r, 4), -100000);
  EXPECT_EQ(GetByte(r, 8), 255);
  EXPECT_EQ(GetText(r, 9, 4), "AB  ");
  // A NUL replaces the 'B', so the cleaned field trims down to "A".
  rec[10] = 0;
  EXPECT_EQ(GetCleanText(r, 9, 4), "A");
}

TEST(RecordFields, OutOfRangeValuesAreRunTimeErrors) {
  std::array<uint8_t, 4> rec{};
  RecordBytes r(rec);
  // Gives the error number thrown, or 0 when the call succeeds.
  auto error = [](auto f) {
    try {
      f();
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(error([&] { PutByte(r, 0, 256); }), kErrIllegalFunctionCall);
  EXPECT_EQ(error([&] { PutByte(r, 0, -1); }), kErrIllegalFunctionCall);
  EXPECT_EQ(error([&] { PutInt16(r, 0, 32768); }), kErrOverflow);
  EXPECT_EQ(error([&] { PutUInt16(r, 0, 65536); }), kErrOverflow);
  // A 4-byte field at offset 1 runs past the 4-byte record.
  EXPECT_EQ(error([&] { PutInt32(r, 1, 0); }), kErrSubscriptOutOfRange);
  EXPECT_EQ(error([&] { GetText(r, 3, 5); }), kErrSubscriptOutOfRange);
  // None of the failed calls changed a byte.
  EXPECT_EQ(rec, (std::array<uint8_t, 4>{}));
}

TEST(SpliceRecord, KeepsWhatFollowsTheRecord) {
  std::array<uint8_t, 3> image = {'N', 'E', 'W'};
  EXPECT_EQ(SpliceRecord("oldTAIL", image), "NEWTAIL");
  EXPECT_EQ(SpliceRecord("ol", image), "NEW");
}

}  // namespace
}  // namespace ak
