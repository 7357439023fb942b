#include "game/tables.h"

#include "dropfiles/records.h"
#include "platform/errors.h"
#include "platform/item_reader.h"
#include "platform/files.h"
#include "platform/number.h"
#include "screen/screen.h"

namespace ak {

namespace {

// Files::Read gives an empty optional for a missing file; that is turned into a run-time error
// naming the file.
std::string ReadTable(const Files& files, const std::string& name) {
  std::optional<std::string> text = files.Read(name);
  if (!text) throw RuntimeError(kErrFileNotFound, name + ": File not found");
  return std::move(*text);
}

// Fields come in a fixed order: number, name, price, buy-back, bonus. A table that stops partway
// through an entry fails in one of these reads, which the tests show as kErrInputPastEnd.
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

GameConfig ReadGameConfig(const Files& files, std::vector<ConfigProblem>* problems) {
  const LineTable lines = LineTable::Load(files, kConfigFile, 9);
  int16_t limits[5];
  for (int line = 5; line <= 9; ++line) {
    std::string value = lines.Text(line);
    // A value quoted by hand reads as what the quotes hold.
    if (!value.empty() && value.front() == '"') {
      // For "\"20\"" the closing quote is at 3, so substr(1, 2) gives "20". With no closing quote,
      // find gives npos, and the count stays large enough to take the rest of the line.
      value = value.substr(1, value.find('"', 1) - 1);
    }
    std::optional<int16_t> whole = WholeCount(value);
    int16_t& limit = limits[line - 5];
    // For example, "3.5" becomes 4, "99999" becomes 32767, and "-1" or "lots" becomes 0.
    limit = whole ? *whole : NearestWholeCount(value);
    // The recorded value is the line as read, quotes included. A quoted limit that is otherwise
    // valid is never reported.
    if (!whole && problems != nullptr) {
      problems->push_back({line, lines.Text(line), limit});
    }
  }
  return {limits[0], limits[1], limits[2], limits[3], limits[4]};
}

std::string ConfigProblemLogLine(const ConfigProblem& problem, const DateTime& when) {
  return std::string(kConfigFile) + " line " + std::to_string(problem.line) + ": \"" +
         problem.value + "\" is not a whole number from 0 to 32767; playing with " +
         std::to_string(problem.used) + " ON " + DateMMDDYYYY(when) + " AT " + TimeHHMMSS(when) + "\r\n";
}

// The text is converted on every call; nothing is cached.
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
    // This is an exact double comparison, so choice 2 matches an ItemNumber of "2".
    if (item.Number() == choice) return item;
  }
  // An empty table has no last entry to fall back on.
  if (!any) throw RuntimeError(kErrInputPastEnd, name + ": Input past end");
  // No match was found: item still holds the last entry read.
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
    // The first match wins, so with two entries numbered 2 the earlier one is returned.
    if (LeadingNumber(punk.PunkNumber) == number) return punk;
  }
  if (!any) throw RuntimeError(kErrInputPastEnd, std::string(kPunksFile) + ": Input past end");
  return punk;
}

}  // namespace ak
