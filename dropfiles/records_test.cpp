#include "dropfiles/records.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/errors.h"

namespace ak {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, AcceptsEveryLineEndAndStopsAtCtrlZ) {
  EXPECT_EQ(SplitLines("a\r\nb\r\n", 10), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb\n", 10), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\rb", 10), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nc", 10), (Lines{"a", "", "c"}));
  EXPECT_EQ(SplitLines("a\n\nc\n", 10), (Lines{"a", "", "c"}));
  EXPECT_EQ(SplitLines("a\r\nb\r\n\x1a" "garbage\r\n", 10), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("", 10), Lines{});
  EXPECT_EQ(SplitLines("1\n2\n3\n4\n", 2), (Lines{"1", "2"}));
  EXPECT_EQ(SplitLines(std::string("x\0y\n", 4), 10), Lines{std::string("x\0y", 3)});
}

TEST(LineTable, MissingLinesAreEmptyAndNumbersComeFromTrimmedText) {
  LineTable t(SplitLines("  45 minutes \r\nY \r\nyes\r\n", 5), 5);
  EXPECT_EQ(t.present(), 3u);
  EXPECT_EQ(t.Raw(1), "  45 minutes ");
  EXPECT_EQ(t.Text(1), "45 minutes");
  EXPECT_EQ(t.Int16(1), 45);
  EXPECT_TRUE(t.Yes(2));
  EXPECT_FALSE(t.Yes(3));
  EXPECT_EQ(t.Raw(5), "");
  EXPECT_EQ(t.Raw(0), "");
  EXPECT_EQ(t.Raw(99), "");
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
  const std::array<uint8_t, 16> want = {0xFE, 0xFF, 0x34, 0x89, 0x60, 0x79, 0xFE, 0xFF,
                                        0xFF, 'A',  'B',  ' ',  ' ',  'T',  'O',  'O'};
  EXPECT_EQ(rec, want);
  EXPECT_EQ(GetInt16(r, 0), -2);
  EXPECT_EQ(GetUInt16(r, 2), 35124);
  EXPECT_EQ(GetInt16(r, 2), 35124 - 65536);
  EXPECT_EQ(GetInt32(r, 4), -100000);
  EXPECT_EQ(GetByte(r, 8), 255);
  EXPECT_EQ(GetText(r, 9, 4), "AB  ");
  rec[10] = 0;
  EXPECT_EQ(GetCleanText(r, 9, 4), "A");
}

TEST(RecordFields, OutOfRangeValuesAreRunTimeErrors) {
  std::array<uint8_t, 4> rec{};
  RecordBytes r(rec);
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
  EXPECT_EQ(error([&] { PutInt32(r, 1, 0); }), kErrSubscriptOutOfRange);
  EXPECT_EQ(error([&] { GetText(r, 3, 5); }), kErrSubscriptOutOfRange);
  EXPECT_EQ(rec, (std::array<uint8_t, 4>{}));
}

TEST(SpliceRecord, KeepsWhatFollowsTheRecord) {
  std::array<uint8_t, 3> image = {'N', 'E', 'W'};
  EXPECT_EQ(SpliceRecord("oldTAIL", image), "NEWTAIL");
  EXPECT_EQ(SpliceRecord("ol", image), "NEW");
}

}  // namespace
}  // namespace ak
