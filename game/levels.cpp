// Levels and the status screen.
#include <algorithm>
#include <string>

#include "game/game.h"
#include "platform/errors.h"
#include "platform/number.h"

namespace ak {

namespace {

// Levels run from 1 to 10. A level-10 player gets only the top-level message, so the tables need
// rows for levels 1..9 alone.
constexpr int16_t kTopLevel = 10;
// What a player at levels 1..9 must hold before going up (index Level - 1).
constexpr int32_t LevelPointsTable[9] = {10000,  40000,  70000,  100000, 130000,
                                         160000, 190000, 220000, 250000};
// Indexed by Level - 1. For example, a level-2 player must hold 30000 and keeps 20000 after the
// 10000 charge.
constexpr int32_t LevelMoneyTable[9] = {10000,  30000,  50000,  70000, 90000,
                                        110000, 130000, 150000, 200000};
// Taken at every level-up, whatever the level: holding the table's money is enough.
constexpr int32_t LevelUpCharge = 10000;
// Added to both strengths at a level-up. The messages print a fixed 100, so they must change along
// with this value.
constexpr int16_t kLevelUpStrength = 100;
// Added as a double and rounded back through RoundToInt32.
constexpr int32_t kLevelUpPoints = 1000;

// What is still missing, never below 0.
int64_t Missing(int32_t needed, int32_t have) {
  // Widening to int64 before subtracting keeps a damaged record from overflowing: money of
  // -2147483648 against 200000 gives 2147683648.
  return std::max<int64_t>(0, static_cast<int64_t>(needed) - have);
}

}  // namespace

// Rejects any level outside 1..10 with a subscript-out-of-range error, so callers can index the
// tables with Level - 1 afterwards.
int16_t Game::CheckedLevel() const {
  if (player.Level < 1 || player.Level > kTopLevel) {
    throw RuntimeError(kErrSubscriptOutOfRange,
                       "player level " + std::to_string(player.Level) + " out of range");
  }
  return player.Level;
}

void Game::TryNextLevel() {
  Arm(kLocNextLevel);
  ShowScreen("level.ans");
  // The check comes before either table is read, and level 10 returns here without showing any
  // figures.
  if (CheckedLevel() == kTopLevel) {
    ShowMessage("}Hey...}You're already at the TOP level!",
                {.color = 9, .row = 16, .centred = 1, .codes = 1});
    door.PressEnter();
    return;
  }
  // For example, a level-3 player holding 69999 points is shown 1.
  const int64_t points = Missing(LevelPointsTable[player.Level - 1], player.Points);
  ShowMessage("~You need~ " + std::to_string(points) + " ~points to go to the Next Level!~",
              {.color = 15, .row = 8, .column = 9, .centred = 0, .codes = 1});
  const int64_t money = Missing(LevelMoneyTable[player.Level - 1], player.Money);
  ShowMessage("~You need $~" + std::to_string(money) + " ~to go to the Next Level!~",
              {.color = 15, .row = 9, .column = 9, .centred = 0, .codes = 1});
  // Both lines are shown even when one of them is 0; the offer appears only when nothing is
  // missing.
  if (points > 0 || money > 0) {
    door.PressEnter();
    return;
  }
  ShowMessage("~You are currently at level~ " + std::to_string(player.Level),
              {.color = 15, .row = 10, .column = 9, .centred = 0, .codes = 1});
  ShowMessage("Do you wish to pay to go to the next level? [}Y}/}N}]",
              {.color = 9, .row = 11, .column = 9, .centred = 0, .codes = 1});
  // Any answer but Y leaves the record unchanged and returns without waiting for Enter.
  if (ReadKey(11, 58) != "Y") return;

  ++player.Level;
  // Every table amount is at least 10000, so once the check above has passed, this charge cannot
  // take Money below 0.
  player.Money -= LevelUpCharge;
  player.AttackStrength = RoundToInt16(player.AttackStrength + kLevelUpStrength);
  player.DefensiveStrength = RoundToInt16(player.DefensiveStrength + kLevelUpStrength);
  player.Points = RoundToInt32(static_cast<double>(player.Points) + kLevelUpPoints);
  ShowMessage("Attack Strength raised by }100}", {.color = 9, .row = 14, .centred = 1, .codes = 1});
  ShowMessage("Defensive Strength raised by }100}",
              {.color = 9, .row = 15, .centred = 1, .codes = 1});
  ShowMessage("Thank You!  ~You are now at level~ " + std::to_string(player.Level),
              {.color = 15, .row = 16, .centred = 1, .codes = 1});
  door.PressEnter();
  // The police must be paid again at the new level.
  player.PayoffTotal = 0;
}

void Game::ShowStatus() {
  Arm(kLocStatus);
  ShowScreen("stat.ans");
  // The text, colour and screen position of one value on the status screen.
  struct Figure {
    std::string text;
    int16_t color, row, column;
  };
  const PlayerRecord& p = player;
  const Figure figures[] = {
      {TrimRight(p.PlayerAlias), 11, 5, 27},
      {std::to_string(p.Points), 9, 6, 27},
      {std::to_string(p.PayoffTotal), 9, 7, 28},
      {std::to_string(p.FightsLeft), 9, 8, 27},
      {std::to_string(p.BossVisitsLeft), 9, 9, 27},
      {std::to_string(p.Health) + "%", 9, 10, 27},
      {std::to_string(p.Money), 9, 11, 28},
      {std::to_string(p.RobberiesLeft), 9, 12, 27},
      {std::to_string(p.Level), 9, 13, 27},
      {std::to_string(p.GangMembers), 9, 14, 27},
      {std::to_string(p.BlackjackHandsLeft), 9, 15, 27},
      {std::to_string(p.VinnyTalksLeft), 9, 16, 27},
      {CarriedName(p.WeaponName, kWeaponNameWidth), 11, 14, 51},
      {CarriedName(p.ProtectionName, kProtectionNameWidth), 11, 15, 52},
  };
  // codes is 0, so every value, the alias and item names included, is printed without colour-code
  // handling.
  for (const Figure& f : figures) {
    ShowMessage(f.text,
                {.color = f.color, .row = f.row, .column = f.column, .centred = 0, .codes = 0});
  }
  door.PressEnter();
}

}  // namespace ak
