// The weapon and protection shops: listing, choosing, trading in and buying.
#include "game/activity_fixture_test.h"

namespace ak {
namespace {

// Each test writes the four shop screens and two small tables whose lines give number, quoted
// name, price, buy-back and bonus. The player starts with $1000 and carries Nothing.
class ShopTest : public ActivityTest {
 protected:
  ShopTest() {
    for (const char* screen : {"weapon", "weapscre", "protshop", "protect"}) {
      h.dir.Write(std::string(screen) + ".ans", ScreenFile(screen) + "\r\n");
    }
    h.dir.Write("weapons.dat",
                "1,\"Tire Iron\",500,200,20\r\n"
                "2,\"Baseball Bat\",1500,400,50\r\n"
                "3,\"Snub-Nose .38\",450.00,300,100\r\n"
                "4,\"Sawed-Off Shotgun\",30000,13000,160\r\n"
                "5,\"Chrome Tommy Gun\",75000,32000,240\r\n");
    h.dir.Write("protect.dat",
                "1,\"Leather Jacket\",400,150,20\r\n"
                "2,\"Studded Leather Long Coat\",600,250,50\r\n"
                "3,\"Flak Vest\",800,350,100\r\n");
  }

  // These build what RunShop sends for each message, with the same colour, row, column, centring
  // and code arguments, so the expected sequences match its output.
  std::string Have(const std::string& text) { return Message(text, 15, 13, 9, 0, 1); }
  std::string Money(int money) {
    return Message("~You currently have~ $" + std::to_string(money), 15, 14, 9, 0, 1);
  }
  std::string Line(int row, const std::string& number, const std::string& name,
                   const std::string& price) {
    return Message(" ~" + number + ">~ " + name, 11, static_cast<int16_t>(row), 9, 0, 1) +
           Message("~$~ " + price, 11, static_cast<int16_t>(row), 55, 0, 1);
  }
  // Sets the name, number and buy-back only; strength is left to each test.
  void CarryWeapon(const std::string& name, float number, int32_t buyBack) {
    game.player.WeaponName = name;
    game.player.WeaponNumber = number;
    game.player.WeaponBuyBack = buyBack;
  }
  std::string Notice(const std::string& text) { return Message(text, 11, 16, 0, 1, 1); }
  // The same 60-column span that ClearMessageRow blanks from column 9.
  std::string ClearRow(int16_t row) { return Span(row, 9, 60); }

  static constexpr const char* kWeaponPrompt = "Which Weapon?[}Enter Number}] - 0 Quits";
  static constexpr const char* kHad = "}Sorry...}You have either already had that or have it now!";
};

TEST_F(ShopTest, NewPlayerBuysTheFirstWeaponWithoutTradeIn) {
  // Buy, item 1, agree, then Enter for the Press Enter prompt.
  Keys("b" "1" "y" "\r");
  Run([&] { game.WeaponShop(); });

  // What the player has is printed again with every entry, trailing blanks of the field kept.
  const std::string have = Have("~Currently you have~ Nothing              ");
  ExpectInOrder({ScreenFile("weapon"),
                 Message("(}B})uy a New Weapon (}F})orget it", 9, 10, 9, 0, 1),
                 ScreenFile("weapscre"), have, Money(1000), Line(7, "1", "Tire Iron", "500"),
                 have, Money(1000), Line(8, "2", "Baseball Bat", "1500"), have, Money(1000),
                 Line(9, "3", "Snub-Nose .38", "450.00"), have, Money(1000),
                 Line(10, "4", "Sawed-Off Shotgun", "30000"), have, Money(1000),
                 Line(11, "5", "Chrome Tommy Gun", "75000"), Message(kWeaponPrompt, 9, 15, 9, 0, 1),
                 ClearRow(13), ClearRow(14), ClearRow(15),
                 Message("}I will sell you the} Tire Iron }for} $500", 9, 14, 9, 0, 1),
                 Message("Do you agree? [}Y}/}N}]", 11, 15, 9, 0, 1),
                 Notice("~Thank You...for your purchase of the~ Tire Iron"), " Press <"});
  // No buy-back line appears, so the player starts with no positive buy-back.
  EXPECT_EQ(Count("buy back"), 0u);
  const PlayerRecord& p = game.player;
  // 1000 - 500 = 500, and the Tire Iron's bonus of 20 brings the strength to 120.
  EXPECT_EQ(p.Money, 500);
  EXPECT_EQ(p.WeaponNumber, 1.0f);
  EXPECT_EQ(p.WeaponName, "Tire Iron");
  EXPECT_EQ(p.WeaponBuyBack, 200);
  EXPECT_EQ(p.AttackStrength, 120);

  // The second item's bonus goes on top of the first's; the first is traded in.
  game.player.Money = 1300;
  h.ClearSent();
  Keys("b" "2" "y" "\r");
  Run([&] { game.WeaponShop(); });
  ExpectInOrder({Have("~Currently you have the~ Tire Iron            "),
                 Message("}I will buy back your} Tire Iron }for} $200", 9, 13, 9, 0, 1),
                 Message("}I will sell you the} Baseball Bat }for} $1500", 9, 14, 9, 0, 1)});
  // 1300 + 200 buy-back - 1500 = 0, and the bat's bonus goes on top: 120 + 50 = 170.
  EXPECT_EQ(p.Money, 0);
  EXPECT_EQ(p.WeaponNumber, 2.0f);
  EXPECT_EQ(p.WeaponBuyBack, 400);
  EXPECT_EQ(p.AttackStrength, 170);
}

TEST_F(ShopTest, TradeInMakesUpTheShortfall) {
  PlayerRecord& p = game.player;
  p.Money = 100;
  CarryWeapon("Baseball Bat", 2, 400);
  p.AttackStrength = 170;
  Keys("b" "3" "y" "\r");
  Run([&] { game.WeaponShop(); });
  ExpectInOrder({Message("}I will buy back your} Baseball Bat }for} $400", 9, 13, 9, 0, 1),
                 Message("}I will sell you the} Snub-Nose .38 }for} $450.00", 9, 14, 9, 0, 1)});
  // 100 + 400 buy-back covers the price of 450.00, leaving 50; strength 170 + 100 = 270.
  EXPECT_EQ(p.Money, 50);
  EXPECT_EQ(p.WeaponName, "Snub-Nose .38");
  EXPECT_EQ(p.WeaponNumber, 3.0f);
  EXPECT_EQ(p.WeaponBuyBack, 300);
  EXPECT_EQ(p.AttackStrength, 270);
}

TEST_F(ShopTest, RefusalsLeaveThePromptForAnotherChoice) {
  PlayerRecord& p = game.player;
  p.Money = 20000;
  CarryWeapon("Snub-Nose .38", 3, 300);
  const PlayerRecord before = p;
  // 8 and 9 are not offered and wait silently; 2 and 3 were had already; 5 costs too much;
  // a letter leaves.
  Keys("b" "8" "2" "\r" "9" "3" "\r" "5" "\r" "x");
  Run([&] { game.WeaponShop(); });
  const std::string had = Notice(kHad);
  // Each refusal shows its notice, waits for Enter and clears row 16 before the prompt is read
  // again. 2 and 3 are at or below the 3 carried, and 5 costs 75000 against 20000 + 300.
  ExpectInOrder({Message(kWeaponPrompt, 9, 15, 9, 0, 1), had, " Press <", ClearRow(16), had,
                 " Press <", ClearRow(16),
                 Notice("}Sorry...}You don't have enough money for that weapon!"), " Press <",
                 ClearRow(16)});
  EXPECT_EQ(Count(Notice(kHad)), 2u);
  EXPECT_EQ(Count("I will sell"), 0u);
  // The letter x leaves the shop, and the player is unchanged.
  EXPECT_EQ(p, before);
}

TEST_F(ShopTest, DecliningOrForgettingChangesNothing) {
  const PlayerRecord before = game.player;
  Keys("b" "1" "n");
  Run([&] { game.WeaponShop(); });
  // Declining with n returns at once: no notice and no Press Enter.
  EXPECT_EQ(Count(" Press <"), 0u);
  EXPECT_EQ(game.player, before);

  h.ClearSent();
  Keys("f");
  Run([&] { game.ProtectionShop(); });
  ExpectInOrder({ScreenFile("protshop"),
                 Message("(}B})uy some protection (}F})orget it", 9, 10, 9, 0, 1)});
  // Forgetting returns before the table is read, so the list screen is never shown.
  EXPECT_EQ(Count(ScreenFile("protect")), 0u);
  EXPECT_EQ(game.player, before);
}

TEST_F(ShopTest, ProtectionNamesAreCutToTheirFieldAndNumbersBeyondTheTableTakeTheLast) {
  PlayerRecord& p = game.player;
  Keys("b" "2" "y" "\r");
  Run([&] { game.ProtectionShop(); });
  // The three protection items fill rows 7 to 9.
  ExpectInOrder({ScreenFile("protect"), Line(9, "3", "Flak Vest", "800"),
                 Message("Which Protection?[}Enter Number}] - 0 Quits", 9, 15, 9, 0, 1),
                 Notice("~Thank You...for your purchase of the~ Studded Leather Long Coat")});
  // The 25-character name keeps 18 characters. 1000 - 600 = 400, and the bonus of 50 gives 150.
  EXPECT_EQ(p.ProtectionName, "Studded Leather Lo");
  EXPECT_EQ(p.ProtectionNumber, 2.0f);
  EXPECT_EQ(p.ProtectionBuyBack, 250);
  EXPECT_EQ(p.DefensiveStrength, 150);
  EXPECT_EQ(p.Money, 400);

  // Choice 4 is not in the table: the last entry (number 3) is offered and bought as 4.
  p.Money = 5000;
  h.ClearSent();
  Keys("b" "4" "y" "\r");
  Run([&] { game.ProtectionShop(); });
  ExpectInOrder({Message("}I will buy back your} Studded Leather Lo }for} $250", 9, 13, 9, 0, 1),
                 Message("}I will sell you the} Flak Vest }for} $800", 9, 14, 9, 0, 1)});
  // Choice 4 is within 1 to 5 and above the 2 carried, so it is sold and stored as 4. Money is
  // 5000 + 250 - 800 = 4450; strength is 150 + 100 = 250.
  EXPECT_EQ(p.ProtectionNumber, 4.0f);
  EXPECT_EQ(p.Money, 5000 + 250 - 800);
  EXPECT_EQ(p.DefensiveStrength, 250);
}

TEST_F(ShopTest, AnEmptyTableListsNothingAndAMissingOneIsARunTimeError) {
  h.dir.Write("protect.dat", "");
  Keys("b" "0");
  Run([&] { game.ProtectionShop(); });
  // An empty table lists nothing, and choice 0 still quits.
  EXPECT_EQ(Count("Currently you have"), 0u);

  h.files.Remove("weapons.dat");
  Keys("b");
  try {
    // The table is read only after B, so the missing file throws there, and the location armed on
    // entry stays in ErrorLocation.
    game.WeaponShop();
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
  EXPECT_EQ(game.ErrorLocation, kLocWeaponShop);
}

TEST_F(ShopTest, TheRealScreensLeaveTheListReadable) {
  // The shipped files replace the fixture's; their second weapon has another name, so these checks
  // read what the real table holds.
  for (const char* file : {"weapon.ans", "weapscre.ans", "weapons.dat"}) ShippedFile(file);
  game.player.Money = 2000;
  Keys("b" "1" "y" "\r");
  Run([&] { game.WeaponShop(); });
  EXPECT_EQ(OnScreen(7, 9, 14), " 1> Tire Iron ");
  EXPECT_EQ(OnScreen(8, 9, 24), " 2> Spiked Baseball Bat ");
  EXPECT_EQ(OnScreen(11, 9, 21), " 5> Chrome Tommy Gun ");
  // Prices are shown from column 55, as their text stands in the table.
  EXPECT_EQ(OnScreen(7, 55, 6), "$ 500 ");
  EXPECT_EQ(OnScreen(11, 55, 8), "$ 75000 ");
  EXPECT_EQ(OnScreen(14, 9, 33), "I will sell you the Tire Iron for");
  EXPECT_EQ(OnScreen(15, 9, 22), "Do you agree? [Y/N]   ");
  const std::string thanks = "Thank You...for your purchase of the Tire Iron";
  // The thanks line is centred at (80 - 46) / 2 = 17; one more column is read to see the blank
  // after it.
  EXPECT_EQ(OnScreen(16, (80 - static_cast<int>(thanks.size())) / 2, 47), thanks + " ");
  // Light cyan on black over the art.
  EXPECT_EQ(h.console.screen().At(7, 13).attr, 0x0B);

  for (const char* file : {"protshop.ans", "protect.ans", "protect.dat"}) ShippedFile(file);
  Keys("b" "0");
  Run([&] { game.ProtectionShop(); });
  EXPECT_EQ(OnScreen(9, 9, 14), " 3> Flak Vest ");
  // This follows the weapon purchase, so the player has 2000 - 500 = 1500 and still no protection.
  EXPECT_EQ(OnScreen(13, 9, 38), "Currently you have Nothing            ");
  EXPECT_EQ(OnScreen(14, 9, 24), "You currently have $1500");
  EXPECT_EQ(OnScreen(15, 9, 44), "Which Protection?[Enter Number] - 0 Quits   ");
}

}  // namespace
}  // namespace ak
