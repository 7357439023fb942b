/*
 * Checks the text-to-number rules: half-to-even rounding and the leading-number scan at both
 * widths, kErrOverflow at the edges of each type, and how the strict WholeCount and the clamping
 * NearestWholeCount differ on the same text.
 */
#include "platform/number.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"

namespace ak {
namespace {

TEST(NumberTest, LeadingNumberRoundedHalfToEven) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"45 apples", 45}, {"abc", 0},     {"", 0},        {"2.5", 2},     {"3.5", 4},
      {"-2.5", -2},      {"  17", 17},   {"+8", 8},      {"-", 0},       {".5", 0},
      {"1.51", 2},       {"12abc", 12},  {"0.4", 0},     {"-0.6", -1},   {"7.", 7},
      {"32767", 32767},  {"-32768", -32768}, {"999 ", 999},
  };
  // Every case lies inside int16_t, so both widths must agree.
  for (const Case& c : cases) {
    EXPECT_EQ(ToInt32(c.text), c.value) << c.text;
    EXPECT_EQ(ToInt16(c.text), c.value) << c.text;
  }
  EXPECT_EQ(ToInt32("2147483647"), 2147483647);
}

TEST(NumberTest, OutOfRangeIsOverflow) {
  // Twenty nines exceed even a 64-bit integer, yet they still arrive as a finite double and fail
  // the range check.
  for (const char* text : {"32768", "-32769", "99999999999999999999"}) {
    try {
      ToInt16(text);
      // Reached only when no exception was thrown.
      FAIL() << text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kErrOverflow) << text;
    }
  }
  EXPECT_THROW(ToInt32("2147483648"), RuntimeError);
  EXPECT_EQ(ToInt32("32768"), 32768);
  EXPECT_EQ(ToInt16("32767.4"), 32767);
  // 32767.5 rounds to the even 32768, one past the int16_t maximum, while 32767.4 rounds down and
  // passes.
  EXPECT_THROW(ToInt16("32767.5"), RuntimeError);
}

TEST(NumberTest, WholeCountsAndTheNearestOne) {
  struct Case {
    std::string text;
    std::optional<int16_t> whole;  // taken as it stands
    int16_t nearest;               // what stands in for it otherwise
  } cases[] = {
      {"0", 0, 0},        {"20", 20, 20},     {"007", 7, 7},          {"32767", 32767, 32767},
      {"32768", {}, 32767}, {"99999", {}, 32767}, {"123456789012", {}, 32767},
      {"-1", {}, 0},      {"-40000", {}, 0},  {"abc", {}, 0},         {"", {}, 0},
      {"2.5", {}, 2},     {"3.5", {}, 4},     {"+8", {}, 8},          {" 5", {}, 5},
      {"5 ", {}, 5},      {"20 fights", {}, 20}, {std::string(400, '9'), {}, 32767},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeCount(c.text), c.whole) << c.text;
    EXPECT_EQ(NearestWholeCount(c.text), c.nearest) << c.text;
  }
}

}  // namespace
}  // namespace ak
