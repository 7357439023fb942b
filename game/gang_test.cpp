// Recruiting gang members and paying off the police.
#include "game/activity_fixture_test.h"

namespace ak {
namespace {

// Writes recruit.ans and cops.ans from ScreenFile, so each screen's output can be found and
// ordered in the sent bytes.
class GangTest : public ActivityTest {
 protected:
  GangTest() {
    for (const char* screen : {"recruit", "cops"}) {
      h.dir.Write(std::string(screen) + ".ans", ScreenFile(screen) + "\r\n");
    }
  }
  // The member line exactly as RecruitMembers sends it: colour 15, row 8, column 9, not centred,
  // with colour codes.
  std::string Members(int n) {
    return Message("~You currently have~ " + std::to_string(n) + " ~member(s)~", 15, 8, 9, 0, 1);
  }
  std::string OnHand(int money) {
    return Message("~You currently have~ $" + std::to_string(money) + " ~on hand~", 15, 9, 9, 0,
                   1);
  }
  // Row 16, centred. Refusals carry no ~ codes, so codes defaults to 0; the thank-you lines pass
  // 1.
  std::string Centred(const std::string& text, int16_t codes = 0) {
    return Message(text, 15, 16, 0, 1, codes);
  }
};

// Counted to prove the question is never asked when a refusal comes first.
constexpr const char* kHowMany = "How many would you like to recruit? ";
constexpr const char* kHowMuch = "How much would you like to pay? : $";

TEST_F(GangTest, TenMembersCannotRecruitWhateverTheMoney) {
  game.player.GangMembers = 10;
  game.player.Money = 50000;
  Keys("\r");
  Run([&] { game.RecruitMembers(); });
  ExpectInOrder({ScreenFile("recruit"), Members(10),
                 Centred("You can't recruit any more gang members."), " Press <"});
  EXPECT_EQ(Count(kHowMany), 0u);
  EXPECT_EQ(game.player.Money, 50000);
  EXPECT_EQ(game.player.GangMembers, 10);
}

TEST_F(GangTest, BelowThePriceOnlyTheMoneyMessageShows) {
  game.player.Money = 999;
  Keys("\r");
  Run([&] { game.RecruitMembers(); });
  ExpectInOrder({ScreenFile("recruit"),
                 Centred("You don't have enough money to recruit any gang members."),
                 " Press <"});
  EXPECT_EQ(Count("member(s)"), 0u);
  EXPECT_EQ(Count(kHowMany), 0u);
  EXPECT_EQ(game.player.Money, 999);
}

// Keys: "4" is refused (7+4 > 10), Enter clears that, then "3" costs exactly the 3000 on hand,
// then Enter clears the thanks.
TEST_F(GangTest, OverTheLimitAsksAgainThenTheLastThreeTakeAllTheMoney) {
  game.player.GangMembers = 7;
  game.player.Money = 3000;
  Keys("4\r" "\r" "3\r" "\r");
  Run([&] { game.RecruitMembers(); });
  ExpectInOrder({ScreenFile("recruit"), Members(7), OnHand(3000), kHowMany,
                 Centred("Sorry...You can only recruit up to 10 Gang Members!"), " Press <",
                 ScreenFile("recruit"), Members(7), OnHand(3000), kHowMany,
                 Centred("Thank You!  ~You now have~ 10 ~member(s)~", 1), " Press <"});
  EXPECT_EQ(game.player.GangMembers, 10);
  EXPECT_EQ(game.player.Money, 0);
}

// "3" costs 3000 > 2500 and is refused. Enter goes back to the screen, and the last empty answer
// reads as 0 and leaves.
TEST_F(GangTest, TooLittleMoneyForThatManyAsksAgain) {
  game.player.Money = 2500;
  Keys("3\r" "\r" "\r");
  Run([&] { game.RecruitMembers(); });
  ExpectInOrder({kHowMany,
                 Centred("Sorry...You don't have enough money for that many Gang Members!"),
                 " Press <", ScreenFile("recruit"), kHowMany});
  EXPECT_EQ(game.player.Money, 2500);
  EXPECT_EQ(game.player.GangMembers, 0);
}

// The answer is made a whole number before it is tested and charged.
TEST_F(GangTest, AnswersAreWholeNumbersAndNothingBelowOneRecruits) {
  struct Case {
    const char* keys;
    int members;  // after the answer
  };
  // ".6" rounds to 1 and "2x" reads its leading 2; the letters-only and negative answers recruit
  // nobody.
  const Case cases[] = {
      {"\r", 0}, {"ab", 0}, {"-3", 0}, {"0\r", 0}, {".5", 0},  // half to even: 0
      {".6", 1}, {"2x", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Each case starts from Razor with 5000, enough for any member count in the table.
    game.player = Razor();
    game.player.Money = 5000;
    h.ClearSent();
    Keys(c.keys);
    // Only a purchase waits for Enter; a refused answer returns without it.
    if (c.members > 0) Keys("\r");  // the thanks wait for Enter
    Run([&] { game.RecruitMembers(); });
    EXPECT_EQ(game.player.GangMembers, c.members);
    EXPECT_EQ(game.player.Money, 5000 - 1000 * c.members);
    EXPECT_EQ(Count(" Press <"), c.members > 0 ? 1u : 0u);
  }
}

// 5001 is one more than the 5000 on hand, so it is refused and asked again. Then 5000 gives 2000 +
// 5000 = 7000 and leaves 0.
TEST_F(GangTest, PayingAllTheMoneyLeavesNothingAndOneMoreIsRefused) {
  game.player.Money = 5000;
  game.player.PayoffTotal = 2000;
  Keys("5001\r" "\r" "5000\r" "\r");
  Run([&] { game.PayPolice(); });
  const std::string paid = Message("~Money payed so far is~ $2000", 15, 8, 9, 0, 1);
  const std::string money = Message("~You currently have~ $5000", 15, 9, 9, 0, 1);
  ExpectInOrder({ScreenFile("cops"), paid, money, kHowMuch,
                 Centred("You don't have that much money!"), " Press <", ScreenFile("cops"),
                 paid, money, kHowMuch,
                 Centred("Thank You!  ~Your total payoff is now~ $7000", 1), " Press <"});
  EXPECT_EQ(game.player.Money, 0);
  EXPECT_EQ(game.player.PayoffTotal, 7000);
}

TEST_F(GangTest, PaymentsAreWholeNumbersAndNothingBelowOnePays) {
  struct Case {
    const char* keys;
    int paid;
  };
  // A negative payment would raise the money and lower the payoff: it is refused silently.
  const Case cases[] = {{"\r", 0},       {"cash\r", 0}, {"-500\r", 0}, {"0.4\r", 0},
                        {"12.5\r", 12},  {"13.5\r", 14}, {"99x\r", 99}, {"1e3\r", 1}};
  // Halves round to even: "12.5" pays 12 and "13.5" pays 14. Only leading digits count, so "1e3"
  // pays 1 and "0.4" pays nothing; Razor holds 1000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    game.player = Razor();
    h.ClearSent();
    Keys(c.keys);
    if (c.paid > 0) Keys("\r");
    Run([&] { game.PayPolice(); });
    EXPECT_EQ(game.player.PayoffTotal, c.paid);
    EXPECT_EQ(game.player.Money, 1000 - c.paid);
    EXPECT_EQ(Count(" Press <"), c.paid > 0 ? 1u : 0u);
  }
}

// OnScreen's last argument is a width. The trailing blanks in each expectation check that the
// shipped art leaves the cells just after each text empty.
TEST_F(GangTest, TheRealScreensLeaveTheTextsReadable) {
  ShippedFile("recruit.ans");
  ShippedFile("cops.ans");
  game.player.GangMembers = 7;
  game.player.Money = 3000;
  Keys("3\r" "\r");
  Run([&] { game.RecruitMembers(); });
  EXPECT_EQ(OnScreen(8, 9, 31), "You currently have 7 member(s) ");
  EXPECT_EQ(OnScreen(9, 9, 33), "You currently have $3000 on hand ");
  EXPECT_EQ(OnScreen(11, 9, 38), "How many would you like to recruit? 3 ");
  const std::string thanks = "Thank You!  You now have 10 member(s)";
  // The thanks is 37 characters, so centring puts it at column (80 - 37) / 2 = 21.
  EXPECT_EQ(OnScreen(16, (80 - static_cast<int>(thanks.size())) / 2, 38), thanks + " ");

  // Paying all 99999999 onto 123456 gives 100123455, which still fits in the 32-bit total.
  game.player.PayoffTotal = 123456;
  game.player.Money = 99999999;
  Keys("99999999" "\r");
  Run([&] { game.PayPolice(); });
  EXPECT_EQ(OnScreen(8, 9, 34), "Money payed so far is $123456     ");
  EXPECT_EQ(OnScreen(9, 9, 29), "You currently have $99999999 ");
  EXPECT_EQ(OnScreen(11, 9, 44), "How much would you like to pay? : $99999999 ");
  const std::string paid = "Thank You!  Your total payoff is now $100123455";
  // 47 characters: centred at (80 - 47) / 2 = 16.
  EXPECT_EQ(OnScreen(16, (80 - static_cast<int>(paid.size())) / 2, 48), paid + " ");
}

}  // namespace
}  // namespace ak
