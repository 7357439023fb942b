#include "game/tables.h"

#include "platform/errors.h"
#include "platform/item_reader.h"
#include "platform/files.h"
#include "platform/number.h"

namespace ak {

namespace {

std::string ReadTable(const Files& files, const std::string& name) {
  std::optional<std::string> text = files.Read(name);
  if (!text) throw RuntimeError(kErrFileNotFound, name + ": File not found");
  return std::move(*text);
}

ShopItem ReadShopEntry(ItemReader& in) {
  ShopItem item;
  item.ItemNumber = in.Read();
  item.ItemName = in.Read();
  item.ItemPrice = in.Read();
  item.ItemBuyBack = in.Read();
  item.ItemBonus = in.Read();
  return item;
}

}  // namespace

GameConfig ReadGameConfig(const Files& files) {
  std::string text = ReadTable(files, kConfigFile);
  ItemReader in(text);
  std::string items[9];
  for (std::string& item : items) item = in.Read();
  GameConfig c;
  c.FightsPerDay = ToInt16(items[4]);
  c.RobberiesPerDay = ToInt16(items[5]);
  c.BossVisitsPerDay = ToInt16(items[6]);
  c.BlackjackHandsPerDay = ToInt16(items[7]);
  c.VinnyTalksPerDay = ToInt16(items[8]);
  return c;
}

double ShopItem::Number() const { return LeadingNumber(ItemNumber); }
double ShopItem::Price() const { return LeadingNumber(ItemPrice); }
double ShopItem::BuyBack() const { return LeadingNumber(ItemBuyBack); }
double ShopItem::Bonus() const { return LeadingNumber(ItemBonus); }

std::vector<ShopItem> ReadShopTable(const Files& files, const std::string& name) {
  std::string text = ReadTable(files, name);
  ItemReader in(text);
  std::vector<ShopItem> items;
  while (!in.AtEnd()) items.push_back(ReadShopEntry(in));
  return items;
}

ShopItem FindShopItem(const Files& files, const std::string& name, double choice) {
  std::string text = ReadTable(files, name);
  ItemReader in(text);
  ShopItem item;
  bool any = false;
  while (!in.AtEnd()) {
    item = ReadShopEntry(in);
    any = true;
    if (item.Number() == choice) return item;
  }
  // An empty table has no last entry to fall back on.
  if (!any) throw RuntimeError(kErrInputPastEnd, name + ": Input past end");
  return item;
}

PunkEntry FindPunk(const Files& files, int number) {
  std::string text = ReadTable(files, kPunksFile);
  ItemReader in(text);
  PunkEntry punk;
  bool any = false;
  while (!in.AtEnd()) {
    punk.PunkNumber = in.Read();
    punk.PunkName = in.Read();
    any = true;
    if (LeadingNumber(punk.PunkNumber) == number) return punk;
  }
  if (!any) throw RuntimeError(kErrInputPastEnd, std::string(kPunksFile) + ": Input past end");
  return punk;
}

}  // namespace ak
