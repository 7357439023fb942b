// Punk fights with scripted draws: every outcome of an exchange, killing a punk, dying,
// running, chickening out and the hospital detour.
#include <utility>
#include <vector>

#include "game/activity_fixture_test.h"
#include "game/player.h"
#include "kit/timed_input_test.h"

namespace ak {
namespace {

// An independent copy of the level table: money range, strength range, surprise limit.
struct LevelRow {
  int money, strength, surprise;
};
constexpr LevelRow kLevels[10] = {{1000, 135, 3},  {1500, 280, 4},  {2000, 330, 5},
                                  {2500, 590, 6},  {3000, 590, 6},  {3500, 940, 7},
                                  {4000, 940, 7},  {4500, 1240, 8}, {5000, 1240, 9},
                                  {5500, 1340, 10}};

// Each test scripts its draws and keys in the order the fight consumes them, then runs FightPunks.
// For each punk the order is the punk number out of 20, then, as DrawRolls takes them, chance out
// of 100, money, attack and defence.
class FightTest : public ActivityTest {
 protected:
  FightTest() {
    // The screens are written as recognisable ScreenFile text, so that ExpectInOrder can tell when
    // the fight, the hospital detour and the end of the call draw theirs.
    for (const char* screen : {"fight", "ghetto", "closeme"}) {
      h.dir.Write(std::string(screen) + ".ans", ScreenFile(screen) + "\r\n");
    }
    // Only punks 1, 2, 3 and 20 are listed, and the tests draw only these numbers.
    h.dir.Write("punks.dat",
                "1,\"Knuckles Malone\"\r\n2,\"Two-Tooth Eddie\"\r\n3,\"Skinny Vito\"\r\n"
                "20,\"Cement Shoes Carl\"\r\n");
  }

  // Scripts the Roll(kPunkCount) that picks the punk, so the number is 1..20.
  void Punk(int number) { h.random.PushRoll(number, 20); }
  // The four draws before an exchange, for the player's level.
  void ExchangeRolls(int chance, int money, int attack, int defense) {
    // The row follows the player's Level at the moment the rolls are scripted, so a test that
    // changes Level sets it first, as EveryLevelRollsInItsOwnRanges does.
    const LevelRow& l = kLevels[game.player.Level - 1];
    h.random.PushRoll(chance, 100);
    h.random.PushRoll(money, l.money);
    h.random.PushRoll(attack, l.strength);
    h.random.PushRoll(defense, l.strength);
  }
  // Later draws, such as damage and points, each as k out of n, in the order the code rolls them.
  void Draws(const std::vector<std::pair<int, int>>& rolls) {
    for (auto [k, n] : rolls) h.random.PushRoll(k, n);
  }

  // Row 10, column 9 is where ExchangeMessage writes every hit.
  std::string Said(const std::string& text, int16_t fg) { return Text(text, fg, 10, 9, 0, 1); }
  // The health figures at 5,21 and 6,23, as Fight redraws them after an exchange the punk
  // survives.
  std::string Healths(int player, int punk) {
    return Text(std::to_string(player) + "%", 11, 5, 21, 0, 0) +
           Text(std::to_string(punk) + "%", 11, 6, 23, 0, 0);
  }
  std::string Encounter(const std::string& punk) {
    return Text("~You encounter~ " + punk, 15, 8, 9, 0, 1) +
           Text("[}F}]ight Him / [}H}]ospital / [}C}]hicken Out", 9, 12, 9, 0, 1);
  }
  // ShowExchangePrompt centres this on row 16, once each time the fight waits for Attack or Run.
  std::string Prompt() { return Text("[}A}]ttack  /  [}R}]un For your Life", 9, 16, 0, 1, 1); }
  std::string YouHit(const std::string& punk, int damage) {
    return Said("}You hit} " + punk + " }for a} " + std::to_string(damage) +
                    " }health decrease!}",
                11);
  }
};

struct OutcomeCase {
  const char* name;
  int chance, attack, defense;               // the exchange rolls against strengths of 100
  std::vector<std::pair<int, int>> damage;   // damage draws: k out of n
  std::vector<std::pair<std::string, int16_t>> said;  // row-10 texts after the punk's name
  // The player's and the punk's health after the exchange: 100 less the damage that side took.
  int health, punkHealth;
};

TEST_F(FightTest, EachOutcomeOfAnExchange) {
  const std::string e = "Two-Tooth Eddie";
  // Example, the second-to-last case: with chance 3 and rolls of 50 against 100, the second test
  // hits for 10 out of 30. The third and fourth tests fail. The fifth hits for 30 out of 40,
  // because 3 is not below level 1's limit of 3. The punk is left at 60.
  const OutcomeCase cases[] = {
      {"both lower: punk hits", 50, 120, 120, {{17, 30}},
       {{e + " }hits you for a} 17 }health decrease!}", 12}}, 83, 100},
      {"both lower, big hit of 40 without a draw", 9, 120, 120, {},
       {{e + " }hits you *^BIG TIME^ for a} 40 }health decrease!}", 12}}, 60, 100},
      {"attack lower, defence higher: punk hits up to 20", 50, 120, 50, {{12, 20}},
       {{e + " }hits you for a} 12 }health decrease!}", 12}}, 88, 100},
      {"attack lower, defence higher, big hit up to 30", 1, 120, 50, {{25, 30}},
       {{e + " }hits you ^BIG TIME^ for a} 25 }health decrease!}", 12}}, 75, 100},
      {"both lower, chance of exactly 10: an ordinary hit", 10, 120, 120, {{17, 30}},
       {{e + " }hits you for a} 17 }health decrease!}", 12}}, 83, 100},
      {"attack lower, defence higher, chance of exactly 10: an ordinary hit", 10, 120, 50,
       {{12, 20}}, {{e + " }hits you for a} 12 }health decrease!}", 12}}, 88, 100},
      {"both equal: only the third test", 50, 100, 100, {{7, 20}},
       {{e + " }hits you for a} 7 }health decrease!}", 12}}, 93, 100},
      {"attack equal, defence lower: player hits", 50, 100, 120, {{11, 30}}, {{"hit", 11}}, 100,
       89},
      {"attack higher, defence equal: player hits", 50, 50, 100, {{11, 30}}, {{"hit", 11}}, 100,
       89},
      {"both higher, chance at the limit: hits twice", 3, 50, 50, {{10, 30}, {30, 40}},
       {{"hit", 10}, {"hit", 30}}, 100, 60},
      {"both higher, chance below the limit: hit, then surprised", 2, 50, 50,
       {{10, 30}, {45, 100}},
       {{"hit", 10}, {e + " }surprises you for a} 45 }health decrease!}", 12}}, 55, 90},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    game.player = Razor();
    h.ClearSent();
    Punk(2);
    Keys("f");
    // The first exchange has no prompt: Fight draws these rolls and fights at once.
    ExchangeRolls(c.chance, 500, c.attack, c.defense);
    Draws(c.damage);
    // Fight draws a fresh set after every exchange the punk survives, before the prompt, so this
    // set is used even though the player then runs.
    ExchangeRolls(50, 1, 1, 1);  // for the prompt; the player runs
    Keys("r");
    Run([&] { game.FightPunks(); });

    std::vector<std::string> pieces = {Encounter(e), Text("20", 11, 5, 68, 0, 0)};
    for (const auto& [text, value] : c.said) {
      pieces.push_back(text == "hit" ? YouHit(e, value) : Said(text, value));
    }
    pieces.push_back(Healths(c.health, c.punkHealth));
    pieces.push_back(Prompt());
    for (const std::string& piece : pieces) {
      EXPECT_NE(Sent().find(piece), std::string::npos) << piece;
    }
    // Every hit message ends in "health decrease", so this counts the hits of the exchange and
    // nothing else.
    EXPECT_EQ(Count("health decrease"), c.said.size());
    EXPECT_EQ(game.player.Health, c.health);
    // Running away costs the fight.
    EXPECT_EQ(game.player.FightsLeft, 19);
  }
}

// The first exchange hits for 30 and 40, leaving the punk at 30. The x is neither A nor R, so the
// 777 set is thrown away and the 888 set drawn. The exchange on that set hits for 30 and 5, the
// punk falls to -5, and 888 is paid, not 111 or 777.
TEST_F(FightTest, KilledPunkPaysThatExchangesMoneyAndTheNextPunkFollows) {
  Punk(3);
  Keys("f");
  ExchangeRolls(50, 111, 50, 50);
  Draws({{30, 30}, {40, 40}});  // the punk is down to 30
  ExchangeRolls(60, 777, 50, 50);
  Keys("x");  // not an answer: fresh rolls, and the prompt again
  ExchangeRolls(70, 888, 50, 50);
  Keys("a");
  Draws({{30, 30}, {5, 40}});
  Draws({{500, 1000}});  // points
  Keys("\r");
  // Run returned kNextPunk and 19 fights remain, so FightPunks goes straight on to a new punk.
  Punk(20);
  Keys("c");  // chickening out costs nothing
  Run([&] { game.FightPunks(); });

  ExpectInOrder({Encounter("Skinny Vito"), Healths(100, 30), Prompt(), Prompt(),
                 YouHit("Skinny Vito", 5), Text("0%", 11, 6, 23, 0, 0),
                 Text("~You have killed~ Skinny Vito", 11, 8, 9, 0, 1),
                 Text("~You search his dead body and find $~888", 15, 9, 9, 0, 1), " Press <",
                 ScreenFile("fight"), Encounter("Cement Shoes Carl")});
  // One prompt before the x and one after it.
  EXPECT_EQ(Count(Prompt()), 2u);
  const PlayerRecord& p = game.player;
  EXPECT_EQ(p.Money, 1000 + 888);
  EXPECT_EQ(p.Points, 500);
  EXPECT_EQ(p.FightsLeft, 19);
  EXPECT_EQ(p.Health, 100);
}

TEST_F(FightTest, ChickeningOutAndTheHospitalDetourKeepThePunk) {
  PlayerRecord& p = game.player;
  p.Health = 40;
  p.Money = 123;
  Punk(1);
  Keys("z" "h" "h" "\r" "c");  // z is no answer; healing buys 24 points for $120
  Run([&] { game.FightPunks(); });

  // Encounter redraws fight.ans on return from the hospital, with the health bought, and meets the
  // same punk: Run draws the punk only once.
  ExpectInOrder({ScreenFile("fight"), Healths(40, 100), Text("20", 11, 5, 68, 0, 0),
                 Encounter("Knuckles Malone"), ScreenFile("ghetto"),
                 Message("Thank You!  ~Your Health is now at~ 64%", 15, 16, 0, 1, 1), " Press <",
                 ScreenFile("fight"), Healths(64, 100), Encounter("Knuckles Malone")});
  EXPECT_EQ(Count(ScreenFile("fight")), 2u);
  EXPECT_EQ(p.Health, 64);
  EXPECT_EQ(p.Money, 3);
  // Neither the hospital nor chickening out touches the fight count.
  EXPECT_EQ(p.FightsLeft, 20);
}

TEST_F(FightTest, NoFightsLeftDrawsNoPunk) {
  // A damaged record may hold a negative count: that is no fights left, not endless ones.
  for (int16_t left : {int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
    SCOPED_TRACE(left);
    h.ClearSent();
    game.player.FightsLeft = left;
    Keys("\r");
    // FightPunks returns after the Press Enter without calling Run, so no punk draw is scripted.
    Run([&] { game.FightPunks(); });
    ExpectInOrder({Text("You are very tired after all of your fights today!", 15, 12, 0, 1, 0),
                   Text("You will be able to fight more punks tomorrow!", 9, 13, 0, 1, 0),
                   " Press <"});
    EXPECT_EQ(Count(ScreenFile("fight")), 0u);
    // The count is only tested, never reset, so even -32768 stays as it was.
    EXPECT_EQ(game.player.FightsLeft, left);
  }
}

// The ranges and the surprise limit of every level: the first exchange rolls exactly the
// strengths (only the punk's small hit), the second the surprise limit itself (no surprise),
// the third one below it (surprise), with the top money roll paid for the kill.
TEST_F(FightTest, EveryLevelRollsInItsOwnRanges) {
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    const LevelRow& l = kLevels[level - 1];
    game.player = Razor();
    game.player.Level = static_cast<int16_t>(level);
    game.player.AttackStrength = game.player.DefensiveStrength = static_cast<int16_t>(l.strength);
    h.ClearSent();
    Punk(2);
    Keys("f");
    // Rolls equal to the strengths pass only the third test: a small hit of 1 out of 20 leaves
    // health at 99 and ends the exchange.
    ExchangeRolls(50, 1, l.strength, l.strength);
    Draws({{1, 20}});
    // A chance equal to the limit gives hits of 30 and 40, and the punk is left at 30.
    ExchangeRolls(l.surprise, 1, 1, 1);
    Keys("a");
    Draws({{30, 30}, {40, 40}});
    // At one below the limit, a hit of 30 kills the punk and the surprise then takes 1, so health
    // is 98. The money roll is the level's top.
    ExchangeRolls(l.surprise - 1, l.money, 1, 1);
    Keys("a");
    Draws({{30, 30}, {1, 100}, {1, 1000}});
    Keys("\r");
    Punk(1);
    Keys("c");
    Run([&] { game.FightPunks(); });
    EXPECT_EQ(game.player.Health, 98);
    EXPECT_EQ(game.player.Money, 1000 + l.money);
    ExpectInOrder({Text("~You search his dead body and find $~" + std::to_string(l.money), 15,
                        9, 9, 0, 1)});
  }
}

// Both fall in the same exchange. Fight checks the player's health before the punk's, so the death
// path runs and PunkKilled never does.
TEST_F(FightTest, DeathEndsTheCallWithTheRecordSaved) {
  h.dir.Write("player.dat", EncodePlayerRecord(Razor()));
  PlayerRecord& p = game.player;
  p.Health = 30;
  p.Money = 4321;
  Punk(2);
  Keys("f");
  ExchangeRolls(50, 10, 50, 50);
  Draws({{30, 30}, {40, 40}});  // the punk is down to 30
  ExchangeRolls(2, 999, 50, 50);
  Keys("a");
  // The player hits the punk down to 0, then is surprised for 30: both fall, the player dies.
  Draws({{30, 30}, {30, 100}});
  Keys("\r" "n");
  bool ended = false;
  // The death path leaves FightPunks only through the ProgramExit that ends the call.
  try {
    game.FightPunks();
  } catch (const ProgramExit&) {
    ended = true;
  }
  ASSERT_TRUE(ended) << Sent();
  // Every scripted draw, down to the surprise of 30, was used.
  EXPECT_EQ(h.random.Remaining(), 0u);

  ExpectInOrder({Said("Two-Tooth Eddie }surprises you for a} 30 }health decrease!}", 12),
                 Text("0%", 11, 5, 21, 0, 0),
                 Text("You have been killed by Two-Tooth Eddie", 12, 8, 9, 0, 1),
                 Text("You'll have to wait until tomorrow for a rematch!", 12, 9, 9, 0, 1),
                 " Press <", ScreenFile("closeme")});
  EXPECT_EQ(Count("You have killed"), 0u);

  PlayerRecord expected = Razor();
  expected.Health = 0;
  expected.Money = 4321;  // no money from the punk
  expected.KilledToday = "Y";
  expected.FightsLeft = 0;
  expected.RobberiesLeft = 0;
  expected.BossVisitsLeft = 0;
  EXPECT_EQ(p, expected);  // blackjack hands and talks with Vinny are kept
  // The saved player.dat must equal the record in memory, so the death path saved it before the
  // call ended.
  EXPECT_EQ(DecodePlayerRecord(h.dir.Read("player.dat")), expected);
}

TEST_F(FightTest, TheRealScreenLeavesTheFightReadable) {
  ShippedFile("fight.ans");
  ShippedFile("punks.dat");
  // 100 fights fill the three-character field at row 5, column 68.
  game.player.FightsLeft = 100;
  Punk(20);
  Keys("c");
  Run([&] { game.FightPunks(); });
  // The colour markers of the text do not appear on the screen, and the rest of the span is
  // padding.
  EXPECT_EQ(OnScreen(8, 9, 35), "You encounter Cement Shoes Carl    ");
  EXPECT_EQ(OnScreen(12, 9, 45), "[F]ight Him / [H]ospital / [C]hicken Out     ");

  Punk(20);
  Keys("f");
  ExchangeRolls(50, 1, 1, 1);
  Draws({{30, 30}, {40, 40}});
  ExchangeRolls(50, 1, 1, 1);
  Keys("r");
  Run([&] { game.FightPunks(); });
  EXPECT_EQ(OnScreen(5, 21, 5), "100% ");
  EXPECT_EQ(OnScreen(6, 23, 5), "30%  ");
  EXPECT_EQ(OnScreen(5, 68, 3), "100");
  // The second hit of the exchange replaced the first on row 10.
  EXPECT_EQ(OnScreen(10, 9, 55), "You hit Cement Shoes Carl for a 40 health decrease!    ");
  const std::string prompt = "[A]ttack  /  [R]un For your Life";
  // The 32-character prompt is centred at column 24, that is (80 - 32) / 2.
  EXPECT_EQ(OnScreen(16, (80 - static_cast<int>(prompt.size())) / 2, 33), prompt + " ");
  EXPECT_EQ(game.player.FightsLeft, 99);
}

TEST_F(FightTest, ASecondHitInOneExchangeLeavesNoTailOfTheFirst) {
  ShippedFile("fight.ans");
  ShippedFile("punks.dat");
  Punk(20);
  Keys("f");
  ExchangeRolls(3, 1, 1, 1);     // both strengths higher, chance at the limit: two hits
  Draws({{10, 30}, {5, 40}});    // the second message is one character shorter
  ExchangeRolls(50, 1, 1, 1);
  Keys("r");
  Run([&] { game.FightPunks(); });
  const std::string second = "You hit Cement Shoes Carl for a 5 health decrease!";
  // Without the ClearSpan in ExchangeMessage, the final ! of the longer first message would stay
  // after the shorter second one.
  EXPECT_EQ(OnScreen(10, 9, 60), second + std::string(60 - second.size(), ' '));
  const VirtualScreen caller = testing::CallerView(Sent());
  EXPECT_EQ(caller.RowText(10).substr(8, 60), second + std::string(60 - second.size(), ' '))
      << "the caller's screen too";
}

}  // namespace
}  // namespace ak
