// The weapon and protection shops: one procedure, run with the parameters of either shop.
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/number.h"

namespace ak {

namespace {

// The member pointers select which four PlayerRecord fields RunShop reads and writes, so the same
// code serves both shops; the key columns are where the one-key answers on rows 10 and 15 are
// read.
struct ShopKind {
  int16_t location;
  const char* entryScreen;
  const char* offerText;
  int16_t offerKeyColumn;
  const char* tableFile;
  const char* listScreen;
  const char* choicePrompt;
  int16_t choiceKeyColumn;
  const char* notEnoughMoney;
  size_t nameWidth;
  // The player's fields of this kind of item.
  std::string PlayerRecord::*name;
  float PlayerRecord::*number;
  int32_t PlayerRecord::*buyBack;
  int16_t PlayerRecord::*strength;
};

constexpr ShopKind kWeapons{
    kLocWeaponShop,
    "weapon.ans",
    "(}B})uy a New Weapon (}F})orget it",
    40,
    kWeaponsFile,
    "weapscre.ans",
    "Which Weapon?[}Enter Number}] - 0 Quits",
    47,
    "}Sorry...}You don't have enough money for that weapon!",
    kWeaponNameWidth,
    &PlayerRecord::WeaponName,
    &PlayerRecord::WeaponNumber,
    &PlayerRecord::WeaponBuyBack,
    &PlayerRecord::AttackStrength,
};

constexpr ShopKind kProtection{
    kLocProtectionShop,
    "protshop.ans",
    "(}B})uy some protection (}F})orget it",
    43,
    kProtectionFile,
    "protect.ans",
    "Which Protection?[}Enter Number}] - 0 Quits",
    51,
    "}Sorry...}You don't have enough money for that protection!",
    kProtectionNameWidth,
    &PlayerRecord::ProtectionName,
    &PlayerRecord::ProtectionNumber,
    &PlayerRecord::ProtectionBuyBack,
    &PlayerRecord::DefensiveStrength,
};

// Drops leading blanks only; an empty or all-blank text gives an empty string.
std::string TrimLeft(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string() : std::string(text.substr(i));
}

// Choices above 5 are read again with no message; 0 quits.
constexpr int16_t kHighestChoice = 5;
constexpr int16_t kClearWidth = 60;

// Messages that name the player's item on rows 13 to 16 are blanked over 60 columns.
void ClearMessageRow(Game& g, int16_t row) { g.door.ClearSpan(row, 9, kClearWidth, 0); }

// Arm comes first so that an error, such as a missing table, leaves this shop's location in
// ErrorLocation. The table is read only after B. The loop returns after a purchase, a declined
// offer or a choice of 0; a choice that cannot be sold shows why and is asked again.
void RunShop(Game& g, const ShopKind& k) {
  PlayerRecord& p = g.player;
  g.Arm(k.location);
  g.ShowScreen(k.entryScreen);
  g.ShowMessage(k.offerText, {.color = 9, .row = 10, .column = 9, .centred = 0, .codes = 1});
  if (g.ReadKey(10, k.offerKeyColumn) != "B") return;

  const std::vector<ShopItem> items = ReadShopTable(g.files(), k.tableFile);
  g.ShowScreen(k.listScreen);
  int16_t listRow = 7;
  // The carried item and money are printed again with each entry, and items go one per row from
  // row 7, so an empty table prints none of this.
  for (const ShopItem& item : items) {
    const std::string have =
        p.*k.number != 0 ? "~Currently you have the~ " : "~Currently you have~ ";
    g.ShowMessage(have + Game::CarriedName(p.*k.name, k.nameWidth),
                  {.color = 15, .row = 13, .column = 9, .centred = 0, .codes = 1});
    g.ShowMessage("~You currently have~ $" + std::to_string(p.Money),
                  {.color = 15, .row = 14, .column = 9, .centred = 0, .codes = 1});
    g.ShowMessage(" ~" + item.ItemNumber + ">~ " + TrimLeft(item.ItemName),
                  {.color = 11, .row = listRow, .column = 9, .centred = 0, .codes = 1});
    g.ShowMessage("~$~ " + TrimLeft(item.ItemPrice),
                  {.color = 11, .row = listRow, .column = 55, .centred = 0, .codes = 1});
    ++listRow;
  }
  g.ShowMessage(k.choicePrompt, {.color = 9, .row = 15, .column = 9, .centred = 0, .codes = 1});

  for (;;) {
    double choice = 0;
    do {
      choice = LeadingNumber(g.ReadKey(15, k.choiceKeyColumn));
    } while (choice > kHighestChoice);
    if (choice == 0) return;

    const ShopItem item = FindShopItem(g.files(), k.tableFile, choice);
    // The carried item's buy-back counts toward the price: $100 plus a buy-back of 400 pays a
    // price of 450.00, leaving $50.
    const double money = static_cast<double>(p.Money) + p.*k.buyBack;
    const double price = item.Price();
    // Only a number higher than the one carried is sold. The refusal names money whenever money
    // falls short, and says the item was had otherwise.
    if (money >= price && choice > p.*k.number) {
      for (int16_t row : {13, 14, 15}) ClearMessageRow(g, row);
      if (p.*k.buyBack > 0) {
        g.ShowMessage("}I will buy back your} " + TrimRight(p.*k.name) + " }for} $" +
                          std::to_string(p.*k.buyBack),
                      {.color = 9, .row = 13, .column = 9, .centred = 0, .codes = 1});
      }
      g.ShowMessage("}I will sell you the} " + item.ItemName + " }for} $" + item.ItemPrice,
                    {.color = 9, .row = 14, .column = 9, .centred = 0, .codes = 1});
      g.ShowMessage("Do you agree? [}Y}/}N}]",
                    {.color = 11, .row = 15, .column = 9, .centred = 0, .codes = 1});
      // Any answer but Y declines: nothing changes, and the shop returns without a Press Enter
      // prompt.
      if (g.ReadKey(15, 29) == "Y") {
        p.Money = RoundToInt32(money - price);
        // The choice is stored, not the table's number, so a choice past the end of the table
        // still records that number.
        p.*k.number = static_cast<float>(choice);
        // The name is cut to the field width: "Studded Leather Long Coat" becomes "Studded Leather
        // Lo".
        p.*k.name = FitText(item.ItemName, k.nameWidth);
        p.*k.buyBack = RoundToInt32(item.BuyBack());
        // The traded-in item's bonus stays: bonuses stack as the player moves up the list.
        p.*k.strength = RoundToInt16(p.*k.strength + item.Bonus());
        g.ShowMessage("~Thank You...for your purchase of the~ " + item.ItemName,
                      {.color = 11, .row = 16, .centred = 1, .codes = 1});
        g.door.PressEnter();
      }
      return;
    }
    g.ShowMessage(money >= price ? "}Sorry...}You have either already had that or have it now!"
                                 : k.notEnoughMoney,
                  {.color = 11, .row = 16, .centred = 1, .codes = 1});
    g.door.PressEnter();
    // Row 16 is blanked before the choice is read again.
    ClearMessageRow(g, 16);
  }
}

}  // namespace

// Padding to the width and then dropping leading blanks keeps trailing blanks: "Nothing" in a
// 21-wide field prints with 14 blanks after it.
std::string Game::CarriedName(std::string_view name, size_t width) {
  return TrimLeft(PadText(name, width));
}

void Game::WeaponShop() { RunShop(*this, kWeapons); }
void Game::ProtectionShop() { RunShop(*this, kProtection); }

}  // namespace ak
