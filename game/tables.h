// The game's configuration (the daily limits of asphalt.cfg) and its small text tables: the
// two shops' stock and the punks met in fights. All of them are read with the shared item
// reader; a missing file or a file that ends inside an entry is a run-time error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ak {

class Files;
struct DateTime;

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

// A daily limit in asphalt.cfg that is not a whole number from 0 to 32767 (a hand-edited
// file): the game plays with the nearest one and says so in its log.
struct ConfigProblem {
  int line = 0;        // 5 to 9
  std::string value;   // as the line holds it, blanks trimmed
  int16_t used = 0;    // what the game plays with instead
  bool operator==(const ConfigProblem&) const = default;
};

// Reads asphalt.cfg in the game directory line by line, as the installer writes it and the
// door kit reads it: line n is item n whatever it holds (an empty line is an empty item, a
// comma is part of its line), and lines 5 to 9 are the limits. A line missing at the end is
// an empty one. A limit that is not a whole number from 0 to 32767 becomes the nearest one
// (0 for text that starts with no number) and is added to `problems`.
GameConfig ReadGameConfig(const Files& files, std::vector<ConfigProblem>* problems = nullptr);

// The log line (with CR LF) for a limit the game could not take as written.
std::string ConfigProblemLogLine(const ConfigProblem& problem, const DateTime& when);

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
