// The game's configuration (the daily limits of asphalt.cfg) and its small text tables: the
// two shops' stock and the punks met in fights. All of them are read with the shared item
// reader; a missing file or a file that ends inside an entry is a run-time error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ak {

class Files;

inline constexpr const char* kConfigFile = "asphalt.cfg";
inline constexpr const char* kWeaponsFile = "weapons.dat";
inline constexpr const char* kProtectionFile = "protect.dat";
inline constexpr const char* kPunksFile = "punks.dat";

// Items 5 to 9 of asphalt.cfg.
struct GameConfig {
  int16_t FightsPerDay = 0;
  int16_t RobberiesPerDay = 0;
  int16_t BossVisitsPerDay = 0;
  int16_t BlackjackHandsPerDay = 0;
  int16_t VinnyTalksPerDay = 0;
  bool operator==(const GameConfig&) const = default;
};

// Reads the nine items of asphalt.cfg in the game directory and converts items 5 to 9
// (leading number, rounded half to even; a value too large for 16 bits is Overflow).
GameConfig ReadGameConfig(const Files& files);

// One entry of weapons.dat or protect.dat. The items stay text as written (the price is shown
// exactly so); the numeric ones are converted when used.
struct ShopItem {
  std::string ItemNumber;
  std::string ItemName;
  std::string ItemPrice;
  std::string ItemBuyBack;
  std::string ItemBonus;

  double Number() const;
  double Price() const;
  double BuyBack() const;
  double Bonus() const;
  bool operator==(const ShopItem&) const = default;
};

// Every entry of the table, in file order.
std::vector<ShopItem> ReadShopTable(const Files& files, const std::string& name);
// The first entry whose ItemNumber equals `choice`; the last entry of the file when none does.
ShopItem FindShopItem(const Files& files, const std::string& name, double choice);

struct PunkEntry {
  std::string PunkNumber;
  std::string PunkName;
  bool operator==(const PunkEntry&) const = default;
};

// The first entry of punks.dat whose PunkNumber equals `number`; the last entry read when
// none does.
PunkEntry FindPunk(const Files& files, int number);

}  // namespace ak
