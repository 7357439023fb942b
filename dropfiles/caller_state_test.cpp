/*
 * Tests the time bookkeeping against a fake clock: a door session that crosses midnight, TimeLeft
 * held at zero under sysop adjustments, minutes on counted across midnight, and the characters
 * MinuteOfDay reads.
 */
#include "dropfiles/caller_state.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace ak {
namespace {

TEST(CallerTimeTest, MidnightPassesWhileInTheDoor) {
  CallerState cs;
  cs.LogonMinute = MinuteOfDay("23:50");
  cs.DoorStartMinute = MinuteOfDay("23:58");
  cs.TimeLeftAtEntry = 30;
  FakeClock clock({2026, 12, 13, 0, 10, 30});
  RecomputeTimeLeft(cs, clock);
  // 23:58 is minute 1438, and 00:10 gives 10, which is below it, so 1450. In the door that is 12
  // minutes, on since 1430 it is 20, and 30 - 12 leaves 18.
  EXPECT_EQ(cs.NowMinute, 1450);
  EXPECT_EQ(cs.MinutesInDoor, 12);
  EXPECT_EQ(cs.MinutesOn, 20);
  EXPECT_EQ(cs.TimeLeft, 18);
}

TEST(CallerTimeTest, TimeLeftNeverGoesBelowZero) {
  struct Case {
    int at_entry, sysop_adjust, minutes_in, left;
  } cases[] = {{5, 10, 0, 0}, {5, 0, 5, 0}, {5, 0, 4, 1}, {5, -10, 0, 15}, {999, 0, 60, 939}};
  for (const Case& c : cases) {
    CallerState cs;
    cs.LogonMinute = 600;
    cs.DoorStartMinute = 600;
    cs.TimeLeftAtEntry = static_cast<int16_t>(c.at_entry);
    cs.SysopTimeAdjust = static_cast<int16_t>(c.sysop_adjust);
    FakeClock clock({2026, 12, 12, 10, c.minutes_in, 0});
    RecomputeTimeLeft(cs, clock);
    EXPECT_EQ(cs.TimeLeft, c.left) << c.at_entry << " " << c.sysop_adjust << " " << c.minutes_in;
    EXPECT_EQ(cs.MinutesInDoor, c.minutes_in);
  }
}

TEST(CallerTimeTest, LogonBeforeMidnightCountsMinutesOnAcrossIt) {
  CallerState cs;
  cs.LogonMinute = MinuteOfDay("23:30");
  cs.DoorStartMinute = MinuteOfDay("00:05");
  cs.TimeLeftAtEntry = 60;
  FakeClock clock({2026, 12, 13, 0, 20, 0});
  RecomputeTimeLeft(cs, clock);
  // The door started after midnight, so no day is added, and 20 - 1410 wraps to 50.
  EXPECT_EQ(cs.NowMinute, 20);
  EXPECT_EQ(cs.MinutesOn, 50);
  EXPECT_EQ(cs.TimeLeft, 45);
}

TEST(CallerTimeTest, MinuteOfDayTakesTheFirstAndLastTwoCharacters) {
  EXPECT_EQ(MinuteOfDay("14:35"), 875);
  EXPECT_EQ(MinuteOfDay("00:00"), 0);
  EXPECT_EQ(MinuteOfDay("9:05"), 545);
  EXPECT_EQ(MinuteOfDay(""), 0);
}

}  // namespace
}  // namespace ak
