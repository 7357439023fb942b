// The hospital and store robbery, with scripted draws.
#include "game/activity_fixture_test.h"

namespace ak {
namespace {

// Writes the two screens and a ripoff.dat with stores 1, 2, 3 and 20. The entries are quoted,
// unquoted and padded with spaces, and one name holds a comma inside quotes, to exercise
// FindStore's reading.
class HospitalTest : public ActivityTest {
 protected:
  HospitalTest() {
    for (const char* screen : {"ghetto", "knockove"}) {
      h.dir.Write(std::string(screen) + ".ans", ScreenFile(screen) + "\r\n");
    }
    h.dir.Write("ripoff.dat",
                "\"the {Lucky Seven{ Liquor Mart\",1\r\n"
                "\"Sal's Pawn, Loans & Guns\" ,2\r\n"
                "  Corner Store  , 3\r\n"
                "\"First Asphalt Savings & Loan\",20\r\n");
  }

  // The five draws of a robbery, in their order.
  void Robbery(int success, int loot, int crowd, int store, int police) {
    // Must match RobStore's draw order: success, loot, crowd, store, police.
    Rolls(100, {success});
    Rolls(500, {loot});
    Rolls(10, {crowd});
    Rolls(20, {store});
    Rolls(100, {police});
  }
  // The three lines RobStore shows once the store is found, with the crowd text picked by `alone`.
  std::string Store(const std::string& name, bool alone) {
    return Message("~You head into~ " + name, 15, 8, 9, 0, 1) +
           Message(alone ? "The clerk is alone in the store!  What do you do?"
                         : "There are other people in the store!  What do you do?",
                   15, 10, 9, 0, 1) +
           Message("[}R}]ob The Store / [}F}]orget It", 9, 12, 9, 0, 1);
  }
};

struct HealCase {
  const char* name;
  int16_t health;
  int32_t money;
  const char* keys;
  int16_t healthAfter;
  int32_t moneyAfter;
  // Null when nothing is shown on row 16, as when the player forgets it.
  const char* said;  // the row-16 message
};

TEST_F(HospitalTest, HealsAsMuchAsTheMoneyPays) {
  const HealCase cases[] = {
      {"full health, no money", 100, 0, "\r", 100, 0,
       "You look fine to us, Pal!  Quit wasting our time!"},
      {"damaged record above full", 150, 1000, "\r", 150, 1000,
       "You look fine to us, Pal!  Quit wasting our time!"},
      {"below the price of a point", 50, 4, "\r", 50, 4,
       "Sorry...You don't have enough money for our services!"},
      {"one point for $5", 50, 5, "h\r", 51, 0, "Thank You!  ~Your Health is now at~ 51%"},
      {"24 points, $3 change", 40, 123, "h\r", 64, 3, "Thank You!  ~Your Health is now at~ 64%"},
      {"all the way up", 90, 1000, "h\r", 100, 950, "Thank You!  ~Your Health is now at~ 100%"},
      {"forget it", 40, 1000, "f", 40, 1000, nullptr},
  };
  // The "24 points" case: 60 missing points would cost 300 > 123, so 24 are bought for 120,
  // leaving $3.
  for (const HealCase& c : cases) {
    SCOPED_TRACE(c.name);
    game.player.Health = c.health;
    game.player.Money = c.money;
    h.ClearSent();
    Keys(c.keys);
    Run([&] { game.VisitHospital(); });
    ExpectInOrder({ScreenFile("ghetto"),
                   Message("~Your Health is currently at~ " + std::to_string(c.health) + "%", 15,
                           8, 9, 0, 1)});
    // Every row-16 message is sent with codes on, even those without ~ codes.
    if (c.said != nullptr) ExpectInOrder({Message(c.said, 15, 16, 0, 1, 1), " Press <"});
    // Mirrors the two early refusals: the offer is shown only below 100% with at least $5.
    const bool offered = c.health < 100 && c.money >= 5;
    EXPECT_EQ(Count(Message("[}H}]eal As Much As Possible / [}F}]orget It", 9, 10, 9, 0, 1)),
              offered ? 1u : 0u);
    EXPECT_EQ(game.player.Health, c.healthAfter);
    EXPECT_EQ(game.player.Money, c.moneyAfter);
  }
}

TEST_F(HospitalTest, SuccessPaysTheLootAfterAPause) {
  PlayerRecord& p = game.player;
  p.Level = 4;
  // Level 4; a success roll of 21 is just past the failure range. The loot is 500 * 4 = 2000; a
  // crowd of 6 means alone; store 2; police roll 50, so no bust.
  Robbery(21, 500, 6, 2, 50);
  Keys("r");
  Rolls(1500, {1234});
  Keys("\r");
  // The one-second pause before the loot is measured on the fixture's clock.
  const double start = h.clock.Monotonic();
  Run([&] { game.RobStore(); });
  EXPECT_GE(h.clock.Monotonic() - start, 1.0);
  ExpectInOrder({ScreenFile("knockove"), Store("Sal's Pawn, Loans & Guns", true),
                 Message("Success!", 12, 14, 9, 0, 0),
                 Message("You manage to overpower the clerk and rip off", 9, 15, 9, 0, 0),
                 Message("$2000", 15, 15, 55, 0, 0), " Press <"});
  EXPECT_EQ(p.Money, 1000 + 2000);  // 500 times the level
  EXPECT_EQ(p.Points, 1234);
  // Razor starts with one robbery more than this.
  EXPECT_EQ(p.RobberiesLeft, 4);
}

// 20 is the top of the failure range and 1 its bottom. Both use a robbery and change neither money
// nor points.
TEST_F(HospitalTest, TwentyAndBelowFail) {
  for (int success : {20, 1}) {
    SCOPED_TRACE(success);
    game.player = Razor();
    h.ClearSent();
    Robbery(success, 77, 5, 3, 50);
    Keys("r" "\r");
    Run([&] { game.RobStore(); });
    ExpectInOrder({Store("Corner Store", false), Message("Oh No...", 12, 14, 9, 0, 0),
                   Message("The clerk overpowers you and runs you out of the store!", 9, 15, 9, 0,
                           0),
                   " Press <"});
    EXPECT_EQ(game.player.RobberiesLeft, 4);
    EXPECT_EQ(game.player.Money, 1000);
    EXPECT_EQ(game.player.Points, 0);
  }
}

// First, store 1 is forgotten at the key. Second, store 4 is not in the file, so RobStore returns
// right after the screen, with no key read. In both cases the player stays equal to Razor.
TEST_F(HospitalTest, ForgettingItOrAStoreNoEntryCarriesUsesNothing) {
  Robbery(50, 10, 1, 1, 50);
  Keys("f");
  Run([&] { game.RobStore(); });
  ExpectInOrder({Store("the {Lucky Seven{ Liquor Mart", false)});
  EXPECT_EQ(Count(" Press <"), 0u);

  h.ClearSent();
  Robbery(50, 10, 1, 4, 50);  // no store 4
  Run([&] { game.RobStore(); });
  ExpectInOrder({ScreenFile("knockove")});
  EXPECT_EQ(Count("You head into"), 0u);
  EXPECT_EQ(game.player, Razor());
}

// Level 3 > 2, payoff 9999 < 10000 and a police roll of 9 < 10 bust the player. Jail and fine
// rolls come after the key because they are drawn after it.
TEST_F(HospitalTest, BustTakesAFineAndMembers) {
  PlayerRecord& p = game.player;
  p.Level = 3;
  p.PayoffTotal = 9999;
  p.GangMembers = 5;
  Robbery(90, 10, 6, 20, 9);
  Keys("r");
  Rolls(5, {2});       // jailed
  Rolls(1000, {300});  // fine
  Keys("\r");
  Run([&] { game.RobStore(); });
  ExpectInOrder({Store("First Asphalt Savings & Loan", true),
                 Message("Too Bad...The Cops show up and bust you!", 12, 13, 9, 0, 0),
                 Message("Avoid the hassle and Pay the Cops off next time!", 9, 16, 9, 0, 0),
                 Message("~You have to pay a fine of $~300", 15, 15, 9, 0, 1),
                 Message("2 ~gang member(s) are taken away to jail...~", 15, 14, 9, 0, 1),
                 " Press <"});
  EXPECT_EQ(p.Money, 700);
  EXPECT_EQ(p.GangMembers, 3);
  EXPECT_EQ(p.RobberiesLeft, 4);
  EXPECT_EQ(p.Points, 0);
}

// Razor has no members, and money is set to 0. Both draws are still made, so the two pushed values
// are consumed even though neither line is shown.
TEST_F(HospitalTest, BustWithNothingToTakeShowsNeitherLine) {
  PlayerRecord& p = game.player;
  p.Level = 5;
  p.Money = 0;
  Robbery(90, 10, 6, 1, 1);
  Keys("r" "\r");
  // Rolls of 1 to 0 members and 1 to 0 dollars.
  h.random.Push(0.3);
  h.random.Push(0.7);
  Run([&] { game.RobStore(); });
  ExpectInOrder({Message("Avoid the hassle and Pay the Cops off next time!", 9, 16, 9, 0, 0),
                 " Press <"});
  EXPECT_EQ(Count("fine of"), 0u);
  EXPECT_EQ(Count("taken away to jail"), 0u);
  EXPECT_EQ(p.Money, 0);
  EXPECT_EQ(p.GangMembers, 0);
  EXPECT_EQ(p.RobberiesLeft, 4);
}

TEST_F(HospitalTest, LowLevelsAndPaidUpPlayersAreNeverBusted) {
  struct Case {
    int16_t level;
    int32_t payoff;
  };
  // Each case would be busted by the police roll of 1 but for its level or payoff. 10000 exactly
  // is already enough.
  for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 10000}, Case{10, 50000}}) {
    SCOPED_TRACE(c.level);
    game.player = Razor();
    game.player.Level = c.level;
    game.player.PayoffTotal = c.payoff;
    h.ClearSent();
    Robbery(90, 1, 6, 1, 1);
    Keys("r");
    Rolls(1500, {1});
    Keys("\r");
    Run([&] { game.RobStore(); });
    EXPECT_EQ(Count("bust you"), 0u);
    // A loot roll of 1 pays 1 * level.
    EXPECT_EQ(game.player.Money, 1000 + c.level);
  }
}

// No robberies left: the screen is cleared and the knockove screen never drawn. Then a missing
// ripoff.dat throws after Arm and before the robbery count changes.
TEST_F(HospitalTest, NoRobberiesLeftShowsNoScreenAndMissingStoresAreAnError) {
  game.player.RobberiesLeft = 0;
  Keys("\r");
  Run([&] { game.RobStore(); });
  ExpectInOrder({Message("}You decide...}to lay off the robberies for today!", 9, 12, 0, 1, 1),
                 " Press <"});
  EXPECT_EQ(Count(ScreenFile("knockove")), 0u);

  game.player.RobberiesLeft = 1;
  h.files.Remove("ripoff.dat");
  Robbery(50, 1, 1, 1, 50);
  try {
    game.RobStore();
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
  EXPECT_EQ(game.ErrorLocation, kLocRobStore);
  EXPECT_EQ(game.player.RobberiesLeft, 1);
}

// Health 7 needs 93 points for 465, which the player can afford, so it heals to 100. The
// 38-character thanks is centred at column 21.
TEST_F(HospitalTest, TheRealScreensLeaveTheTextsReadable) {
  ShippedFile("ghetto.ans");
  game.player.Health = 7;
  Keys("h" "\r");
  Run([&] { game.VisitHospital(); });
  EXPECT_EQ(OnScreen(8, 9, 31), "Your Health is currently at 7% ");
  EXPECT_EQ(OnScreen(10, 9, 43), "[H]eal As Much As Possible / [F]orget It   ");
  const std::string healed = "Thank You!  Your Health is now at 100%";
  EXPECT_EQ(OnScreen(16, (80 - static_cast<int>(healed.size())) / 2, 39), healed + " ");

  ShippedFile("knockove.ans");
  ShippedFile("ripoff.dat");
  game.player.Level = 3;
  game.player.GangMembers = 10;
  game.player.Money = 1000;
  // Store 7 from the shipped ripoff.dat, with others present. The jail roll of 10 takes all 10
  // members, and the fine of 1000 takes all the money.
  Robbery(90, 10, 1, 7, 1);
  Keys("r");
  Rolls(10, {10});
  Rolls(1000, {1000});
  Keys("\r");
  Run([&] { game.RobStore(); });
  EXPECT_EQ(OnScreen(8, 9, 53), "You head into the front desk of the Starlite Motel   ");
  EXPECT_EQ(OnScreen(10, 9, 56), "There are other people in the store!  What do you do?   ");
  EXPECT_EQ(OnScreen(12, 9, 33), "[R]ob The Store / [F]orget It    ");
  EXPECT_EQ(OnScreen(13, 9, 44), "Too Bad...The Cops show up and bust you!    ");
  EXPECT_EQ(OnScreen(14, 9, 50), "10 gang member(s) are taken away to jail...       ");
  EXPECT_EQ(OnScreen(15, 9, 32), "You have to pay a fine of $1000 ");
  EXPECT_EQ(OnScreen(16, 9, 50), "Avoid the hassle and Pay the Cops off next time!  ");
}

}  // namespace
}  // namespace ak
