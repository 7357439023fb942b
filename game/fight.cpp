// Punk fights: a punk drawn from punks.dat, exchanges decided by the player's two strengths
// against rolls that grow with the level, and the next punk at once after a win.
#include <string>

#include "game/game.h"
#include "platform/number.h"

namespace ak {

namespace {

struct FightLevel {
  int money;     // MoneyRoll is 1..money
  int strength;  // AttackRoll and DefenseRoll are 1..strength
  int16_t surpriseLimit;
};

// Indexed by Level - 1.
constexpr FightLevel FightLevelTable[10] = {
    {1000, 135, 3},  {1500, 280, 4},  {2000, 330, 5},   {2500, 590, 6},   {3000, 590, 6},
    {3500, 940, 7},  {4000, 940, 7},  {4500, 1240, 8},  {5000, 1240, 9},  {5500, 1340, 10},
};

constexpr int kPunkCount = 20;
constexpr int kBigHitBelow = 10;

std::string Percent(int value) { return std::to_string(value) + "%"; }

// One fight: the punk, its health and the rolls of the coming exchange.
class PunkFight {
 public:
  explicit PunkFight(Game& g) : g_(g), p_(g.player), door_(g.door) {}

  enum class End { kMenu, kNextPunk };

  // Draws the punk and runs the fight until the player leaves it or kills the punk (death
  // ends the call inside).
  End Run() {
    PunkNumber = g_.door.platform().random.Roll(kPunkCount);
    PunkHealth = 100;
    FirstExchangeDone = 0;
    PunkName = FindPunk(g_.files(), PunkNumber).PunkName;
    if (!Encounter()) return End::kMenu;
    return Fight();
  }

 private:
  int Roll(int n) { return door_.platform().random.Roll(n); }

  // Plain text in the fight's usual form (background 0, no line feed, no centring).
  void Text(std::string_view text, int16_t fg, int16_t row, int16_t col, int16_t codes = 0) {
    door_.DisplayText(text, fg, 0, 0, 0, row, col, 0, 0, 0, codes);
  }
  void Centred(std::string_view text, int16_t fg, int16_t row) {
    door_.DisplayText(text, fg, 0, 0, 0, row, 0, 0, 1, 0, 1);
  }

  // The encounter screen; false when the player chickens out.
  bool Encounter() {
    for (;;) {
      g_.Arm(kLocFight);
      g_.ShowScreen("fight.ans");
      Text(Percent(p_.Health), 11, 5, 21);
      Text(Percent(PunkHealth), 11, 6, 23);
      Text(std::to_string(p_.FightsLeft), 11, 5, 68);
      Text("~You encounter~ " + PunkName, 15, 8, 9, 1);
      Text("[}F}]ight Him / [}H}]ospital / [}C}]hicken Out", 9, 12, 9, 1);
      for (;;) {
        const std::string key = g_.ReadKey(12, 51);
        if (key == "F") {
          door_.ClearSpan(5, 68, 3, 0);
          return true;
        }
        if (key == "C") return false;
        if (key == "H") break;
      }
      // Back from the hospital to the same punk, with whatever health was bought.
      g_.VisitHospital();
    }
  }

  End Fight() {
    g_.ShowScreen("fight.ans");
    Text(std::to_string(p_.FightsLeft), 11, 5, 68);
    DrawRolls();
    for (;;) {
      if (FirstExchangeDone != 0) {
        ShowExchangePrompt();
        const std::string key = g_.ReadKey(16, 56);
        if (key == "R") {
          // Running away uses up the fight.
          --p_.FightsLeft;
          return End::kMenu;
        }
        if (key != "A") {
          DrawRolls();
          continue;
        }
        door_.ClearSpan(10, 9, 65, 0);
        door_.ClearSpan(9, 9, 60, 0);
      }
      Exchange();
      if (p_.Health <= 0) PlayerKilled();
      if (PunkHealth > 0) {
        FirstExchangeDone = 1;
        door_.ClearSpan(5, 21, 5, 0);
        door_.ClearSpan(6, 23, 5, 0);
        Text(Percent(p_.Health), 11, 5, 21);
        Text(Percent(PunkHealth), 11, 6, 23);
        DrawRolls();
        continue;
      }
      PunkKilled();
      return End::kNextPunk;
    }
  }

  void DrawRolls() {
    const FightLevel& level = FightLevelTable[g_.CheckedLevel() - 1];
    ChanceRoll = Roll(100);
    MoneyRoll = Roll(level.money);
    AttackRoll = Roll(level.strength);
    DefenseRoll = Roll(level.strength);
    SurpriseLimit = level.surpriseLimit;
  }

  void ShowExchangePrompt() {
    door_.ClearSpan(5, 68, 3, 0);
    Text(std::to_string(p_.FightsLeft), 11, 5, 68);
    Text(Percent(p_.Health), 11, 5, 21);
    Text(Percent(PunkHealth), 11, 6, 23);
    Centred("[}A}]ttack  /  [}R}]un For your Life", 9, 16);
  }

  // One exchange can hit twice; the row is blanked first so that a shorter second message
  // does not leave the tail of the first behind it.
  void ExchangeMessage(const std::string& text, int16_t fg) {
    door_.ClearSpan(10, 9, 65, 0);
    Text(text, fg, 10, 9, 1);
  }
  void PunkHits(int damage, const char* how) {
    p_.Health = RoundToInt16(static_cast<double>(p_.Health) - damage);
    ExchangeMessage(PunkName + how + std::to_string(damage) + " }health decrease!}", 12);
  }
  void PlayerHits(int damage) {
    PunkHealth = RoundToInt16(static_cast<double>(PunkHealth) - damage);
    ExchangeMessage(
        "}You hit} " + PunkName + " }for a} " + std::to_string(damage) + " }health decrease!}",
        11);
  }

  // The six tests, in order, on the same rolls; the third ends the exchange.
  void Exchange() {
    const int a = p_.AttackStrength;
    const int d = p_.DefensiveStrength;
    const bool bigHit = ChanceRoll < kBigHitBelow;
    if (a < AttackRoll && d < DefenseRoll) {
      if (bigHit) {
        PunkHits(40, " }hits you *^BIG TIME^ for a} ");
      } else {
        PunkHits(Roll(30), " }hits you for a} ");
      }
    }
    if (a > AttackRoll && d > DefenseRoll) PlayerHits(Roll(30));
    if (a <= AttackRoll && d >= DefenseRoll) {
      if (bigHit) {
        PunkHits(Roll(30), " }hits you ^BIG TIME^ for a} ");
      } else {
        PunkHits(Roll(20), " }hits you for a} ");
      }
      return;
    }
    if (a >= AttackRoll && d <= DefenseRoll) PlayerHits(Roll(30));
    if (AttackRoll < a && DefenseRoll < d && ChanceRoll >= SurpriseLimit) PlayerHits(Roll(40));
    if (AttackRoll < a && DefenseRoll < d && ChanceRoll < SurpriseLimit) {
      PunkHits(Roll(100), " }surprises you for a} ");
    }
  }

  void ClearFightRows() {
    door_.ClearSpan(10, 9, 65, 0);
    door_.ClearSpan(9, 9, 60, 0);
    door_.ClearSpan(16, 9, 60, 0);
  }

  [[noreturn]] void PlayerKilled() {
    ClearFightRows();
    door_.ClearSpan(5, 21, 5, 0);
    Text("0%", 11, 5, 21);
    Text("You have been killed by " + PunkName, 12, 8, 9, 1);
    Text("You'll have to wait until tomorrow for a rematch!", 12, 9, 9, 1);
    p_.KilledToday = "Y";
    p_.Health = 0;
    p_.FightsLeft = 0;
    p_.RobberiesLeft = 0;
    p_.BossVisitsLeft = 0;
    door_.PressEnter();
    g_.QuitGame();
  }

  void PunkKilled() {
    ClearFightRows();
    door_.ClearSpan(6, 23, 5, 0);
    Text("0%", 11, 6, 23);
    Text("~You have killed~ " + PunkName, 11, 8, 9, 1);
    Text("~You search his dead body and find $~" + std::to_string(MoneyRoll), 15, 9, 9, 1);
    p_.Money = RoundToInt32(static_cast<double>(p_.Money) + MoneyRoll);
    p_.Points = RoundToInt32(static_cast<double>(p_.Points) + Roll(1000));
    --p_.FightsLeft;
    door_.PressEnter();
  }

  Game& g_;
  PlayerRecord& p_;
  Door& door_;

  int PunkNumber = 0;
  std::string PunkName;
  int16_t PunkHealth = 100;
  int16_t FirstExchangeDone = 0;
  int ChanceRoll = 0;
  int MoneyRoll = 0;
  int AttackRoll = 0;
  int DefenseRoll = 0;
  int16_t SurpriseLimit = 0;
};

}  // namespace

void Game::FightPunks() {
  for (;;) {
    Arm(kLocFight);
    // A damaged record with a negative count must not mean endless fights.
    if (player.FightsLeft <= 0) {
      door.ClearScreen(0);
      door.DisplayText(std::string_view("You are very tired after all of your fights today!"), 15,
                       0, 0, 0, 12, 0, 0, 1, 0, 0);
      door.DisplayText(std::string_view("You will be able to fight more punks tomorrow!"), 9, 0, 0,
                       0, 13, 0, 0, 1, 0, 0);
      door.PressEnter();
      return;
    }
    if (PunkFight(*this).Run() == PunkFight::End::kMenu) return;
  }
}

}  // namespace ak
