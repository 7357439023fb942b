#include "platform/number.h"

#include <gtest/gtest.h>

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
  for (const Case& c : cases) {
    EXPECT_EQ(ToInt32(c.text), c.value) << c.text;
    EXPECT_EQ(ToInt16(c.text), c.value) << c.text;
  }
  EXPECT_EQ(ToInt32("2147483647"), 2147483647);
}

TEST(NumberTest, OutOfRangeIsOverflow) {
  for (const char* text : {"32768", "-32769", "99999999999999999999"}) {
    try {
      ToInt16(text);
      FAIL() << text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kErrOverflow) << text;
    }
  }
  EXPECT_THROW(ToInt32("2147483648"), RuntimeError);
  EXPECT_EQ(ToInt32("32768"), 32768);
  EXPECT_EQ(ToInt16("32767.4"), 32767);
  EXPECT_THROW(ToInt16("32767.5"), RuntimeError);
}

}  // namespace
}  // namespace ak
