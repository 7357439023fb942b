// Going up a level, the status screen, and what a damaged level does.
#include <functional>

#include "game/activity_fixture_test.h"

namespace ak {
namespace {

// Writes the screens and data files needed by TryNextLevel and ShowStatus, and by the FightPunks
// and RobStore calls in the damaged-level test.
class LevelsTest : public ActivityTest {
 protected:
  LevelsTest() {
    for (const char* screen : {"level", "stat", "fight", "knockove"}) {
      h.dir.Write(std::string(screen) + ".ans", ScreenFile(screen) + "\r\n");
    }
    h.dir.Write("punks.dat", "1,\"Knuckles Malone\"\r\n");
    h.dir.Write("ripoff.dat", "\"Corner Store\",1\r\n");
  }
  // The two expected "You need" lines, colour 15, at rows 8 and 9 and column 9, not centred, with
  // codes on.
  std::string Needs(int64_t points, int64_t money) {
    return Message("~You need~ " + std::to_string(points) + " ~points to go to the Next Level!~",
                   15, 8, 9, 0, 1) +
           Message("~You need $~" + std::to_string(money) + " ~to go to the Next Level!~", 15, 9,
                   9, 0, 1);
  }
  // The expected level line and Y/N prompt at rows 10 and 11, column 9.
  std::string Offer(int level) {
    return Message("~You are currently at level~ " + std::to_string(level), 15, 10, 9, 0, 1) +
           Message("Do you wish to pay to go to the next level? [}Y}/}N}]", 9, 11, 9, 0, 1);
  }
};

// moneyAfter is money less the fixed 10000 charge.
struct LevelUpCase {
  int16_t level;
  int32_t points, money;
  int32_t moneyAfter;
};

TEST_F(LevelsTest, HoldingTheTableAmountsGoesUpForTenThousand) {
  // Each case holds exactly the table amounts, or more money than they require; level 9 is the
  // highest level that can go up.
  const LevelUpCase cases[] = {
      {1, 10000, 10000, 0},       // exactly the amounts
      {2, 40000, 30000, 20000},   // holds 30000, pays 10000
      {9, 250000, 200000, 190000},
  };
  for (const LevelUpCase& c : cases) {
    SCOPED_TRACE(c.level);
    PlayerRecord& p = game.player;
    p = Razor();
    p.Level = c.level;
    p.Points = c.points;
    p.Money = c.money;
    // With 150 and 170, the +100 of a level-up must give 250 and 270.
    p.AttackStrength = 150;
    p.DefensiveStrength = 170;
    p.PayoffTotal = 12345;
    h.ClearSent();
    // A lowercase y checks that ReadKey's upper-casing lets it count as Y.
    Keys("y" "\r");
    Run([&] { game.TryNextLevel(); });
    const std::string next = std::to_string(c.level + 1);
    ExpectInOrder({ScreenFile("level"), Needs(0, 0), Offer(c.level),
                   Message("Attack Strength raised by }100}", 9, 14, 0, 1, 1),
                   Message("Defensive Strength raised by }100}", 9, 15, 0, 1, 1),
                   Message("Thank You!  ~You are now at level~ " + next, 15, 16, 0, 1, 1),
                   " Press <"});
    EXPECT_EQ(p.Level, c.level + 1);
    EXPECT_EQ(p.Money, c.moneyAfter);
    EXPECT_EQ(p.Points, c.points + 1000);
    EXPECT_EQ(p.AttackStrength, 250);
    EXPECT_EQ(p.DefensiveStrength, 270);
    // The police have to be paid again at the new level.
    EXPECT_EQ(p.PayoffTotal, 0);
  }
}

TEST_F(LevelsTest, WhatIsMissingNeverShowsBelowZero) {
  struct Case {
    int16_t level;
    int32_t points, money;
    int64_t needPoints, needMoney;
  };
  // Worked values: level 8 with -5 points needs 220000 + 5 = 220005 points, and level 9 with money
  // of -2147483648 needs 200000 + 2147483648 = 2147683648.
  const Case cases[] = {
      {1, 25000, 9999, 0, 1},
      {3, 69999, 900000, 1, 0},
      {8, -5, 0, 220005, 150000},
      {9, 0, -2147483647 - 1, 250000, 2147683648},  // no overflow on a damaged record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    game.player = Razor();
    game.player.Level = c.level;
    game.player.Points = c.points;
    game.player.Money = c.money;
    const PlayerRecord before = game.player;
    h.ClearSent();
    Keys("\r");
    Run([&] { game.TryNextLevel(); });
    ExpectInOrder({Needs(c.needPoints, c.needMoney), " Press <"});
    EXPECT_EQ(Count("currently at level"), 0u);
    // Nothing is missing in at most one of the two figures, so the offer is never made and the
    // record stays exactly as it was.
    EXPECT_EQ(game.player, before);
  }
}

TEST_F(LevelsTest, DecliningWaitsForNothingAndTheTopLevelShowsNoFigures) {
  game.player.Points = 10000;
  game.player.Money = 10000;
  const PlayerRecord before = game.player;
  // Declining with n ends the call with no Press Enter prompt, which the count below checks.
  Keys("n");
  Run([&] { game.TryNextLevel(); });
  ExpectInOrder({Offer(1)});
  EXPECT_EQ(Count(" Press <"), 0u);
  EXPECT_EQ(game.player, before);

  // The same player at level 10 gets only the top-level message, with neither "You need" line.
  game.player.Level = 10;
  h.ClearSent();
  Keys("\r");
  Run([&] { game.TryNextLevel(); });
  ExpectInOrder({ScreenFile("level"),
                 Message("}Hey...}You're already at the TOP level!", 9, 16, 0, 1, 1),
                 " Press <"});
  EXPECT_EQ(Count("You need"), 0u);
}

TEST_F(LevelsTest, StatusFillsEveryBlank) {
  PlayerRecord& p = game.player;
  p.Points = 123456;
  p.PayoffTotal = 0;
  p.FightsLeft = 17;
  p.BossVisitsLeft = 2;
  p.Health = 64;
  p.Money = -5;
  p.RobberiesLeft = 4;
  p.Level = 7;
  p.GangMembers = 9;
  p.BlackjackHandsLeft = 8;
  p.VinnyTalksLeft = 1;
  p.WeaponName = "Chrome Tommy Gun";
  p.ProtectionName = " Flak Vest";
  Keys("\r");
  Run([&] { game.ShowStatus(); });
  ExpectInOrder({ScreenFile("stat"), Message("Razor", 11, 5, 27, 0, 0),
                 Message("123456", 9, 6, 27, 0, 0), Message("0", 9, 7, 28, 0, 0),
                 Message("17", 9, 8, 27, 0, 0), Message("2", 9, 9, 27, 0, 0),
                 Message("64%", 9, 10, 27, 0, 0), Message("-5", 9, 11, 28, 0, 0),
                 Message("4", 9, 12, 27, 0, 0), Message("7", 9, 13, 27, 0, 0),
                 Message("9", 9, 14, 27, 0, 0), Message("8", 9, 15, 27, 0, 0),
                 Message("1", 9, 16, 27, 0, 0),
                 // The names as their fixed-width fields hold them, leading blanks removed.
                 Message("Chrome Tommy Gun     ", 11, 14, 51, 0, 0),
                 Message("Flak Vest        ", 11, 15, 52, 0, 0), " Press <"});
}

// The shipped screens are drawn, then the values are read back from the emulated screen, so the
// art must not cover or leave residue beside even the widest values.
TEST_F(LevelsTest, TheRealScreensLeaveTheFiguresReadable) {
  ShippedFile("stat.ans");
  ShippedFile("level.ans");
  PlayerRecord& p = game.player;
  p.Points = 2147483647;
  p.Money = -2147483647 - 1;
  p.PayoffTotal = 99999999;
  p.WeaponName = "Spiked Baseball Bat";
  p.ProtectionName = "Stolen Riot Gear";
  Keys("\r");
  Run([&] { game.ShowStatus(); });
  EXPECT_EQ(OnScreen(5, 27, 6), "Razor ");
  EXPECT_EQ(OnScreen(6, 27, 11), "2147483647 ");
  EXPECT_EQ(OnScreen(7, 28, 9), "99999999 ");
  EXPECT_EQ(OnScreen(10, 27, 5), "100% ");
  EXPECT_EQ(OnScreen(11, 28, 12), "-2147483648 ");
  EXPECT_EQ(OnScreen(16, 27, 2), "4 ");
  EXPECT_EQ(OnScreen(14, 51, 21), "Spiked Baseball Bat  ");
  EXPECT_EQ(OnScreen(15, 52, 18), "Stolen Riot Gear  ");
  // Bright cyan on black: the art left no background under the alias.
  EXPECT_EQ(h.console.screen().At(5, 27).attr, 0x0B);

  p = Razor();
  p.Level = 4;
  p.Points = 100000;
  p.Money = 70000;
  Keys("y" "\r");
  Run([&] { game.TryNextLevel(); });
  EXPECT_EQ(OnScreen(8, 9, 50), "You need 0 points to go to the Next Level!        ");
  EXPECT_EQ(OnScreen(11, 9, 50), "Do you wish to pay to go to the next level? [Y/N] ");
  const std::string thanks = "Thank You!  You are now at level 5";
  // The thanks line is 34 characters, so centring on 80 columns puts it at column (80 - 34) / 2 =
  // 23.
  EXPECT_EQ(OnScreen(16, (80 - static_cast<int>(thanks.size())) / 2, 35), thanks + " ");
}

// A record whose level is outside 1..10 stops the game through its error trap rather than
// reading past the level tables.
TEST_F(LevelsTest, DamagedLevelIsARunTimeErrorAtTheActivity) {
  struct Case {
    const char* name;
    int16_t level;
    std::function<void()> prepare;
    std::function<void(Game&)> activity;
    int16_t location;
  };
  // Levels 0, 11 and -3 each fall outside 1..10. prepare queues the rolls and keys that the
  // activity consumes before it reaches the level check.
  const Case cases[] = {
      {"level", 0, [] {}, [](Game& g) { g.TryNextLevel(); }, kLocNextLevel},
      {"fight", 11, [&] { Rolls(20, {1}); Keys("f"); }, [](Game& g) { g.FightPunks(); },
       kLocFight},
      {"robbery", -3, [&] { Rolls(100, {50}); Rolls(500, {1}); },
       [](Game& g) { g.RobStore(); }, kLocRobStore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.player = Razor();
    game.player.Level = c.level;
    // Removing the log first means the file starts with this case's line, which the prefix check
    // relies on.
    h.files.Remove("PLIGHT.ERR");
    c.prepare();
    int number = 0;
    try {
      c.activity(game);
    } catch (const RuntimeError& e) {
      number = e.number();
    }
    EXPECT_EQ(number, kErrSubscriptOutOfRange);
    // All queued rolls and keys are used up, so each activity gets as far as the level check
    // before it throws.
    EXPECT_EQ(h.random.Remaining(), 0u);
    EXPECT_TRUE(h.transport.input.empty());
    // The trap must end the program and log error 9 with the activity's location number.
    EXPECT_THROW(game.GameErrorTrap(number), ProgramExit);
    const std::string line =
        "Porchlight: ERROR #  9  in Line " + std::to_string(c.location) + "  ON 12-12-2026 AT ";
    EXPECT_EQ(h.dir.Read("PLIGHT.ERR").rfind(line, 0), 0u) << h.dir.Read("PLIGHT.ERR");
  }
}

}  // namespace
}  // namespace ak
