// The hospital and store robbery.
#include <optional>
#include <string>

#include "game/game.h"
#include "platform/errors.h"
#include "platform/item_reader.h"
#include "platform/machine.h"
#include "platform/number.h"

namespace ak {

namespace {

constexpr int16_t kFullHealth = 100;
// Dollars per health point; 24 points cost 120.
constexpr int16_t kPricePerPoint = 5;
constexpr const char* kStoresFile = "ripoff.dat";
// Store numbers are drawn with this bound. A number with no entry in ripoff.dat ends the robbery
// before anything is shown or used.
constexpr int kStoreCount = 20;
// Busts need a police roll below this, a level above kSafeLevels and less than kSafePayoff
// paid to the police since the last level-up.
constexpr int kBustBelow = 10;
// Levels 1 and 2 are never busted.
constexpr int16_t kSafeLevels = 2;
// A payoff total of exactly 10000 already keeps the police away, since the test is strictly less
// than.
constexpr int32_t kSafePayoff = 10000;
// Success rolls up to and including this value fail.
constexpr int kFailureUpTo = 20;

// The name of the first store of ripoff.dat numbered `number`; none when the file ends first.
std::optional<std::string> FindStore(const Files& files, int number) {
  // A missing file throws, and the error leaves RobStore before any robbery is used.
  std::optional<std::string> text = files.Read(kStoresFile);
  if (!text) throw RuntimeError(kErrFileNotFound, std::string(kStoresFile) + ": File not found");
  ItemReader in(*text);
  // Entries come as name, number pairs. The number is taken from its leading digits, so " 3"
  // matches 3. The first entry with the number wins.
  while (!in.AtEnd()) {
    std::string name = in.Read();
    if (LeadingNumber(in.Read()) == number) return name;
  }
  return std::nullopt;
}

}  // namespace

void Game::VisitHospital() {
  Arm(kLocHospital);
  ShowScreen("ghetto.ans");
  ShowMessage("~Your Health is currently at~ " + std::to_string(player.Health) + "%",
              {.color = 15, .row = 8, .column = 9, .centred = 0, .codes = 1});
  // Above 100 only in a damaged record, where the price would come out negative.
  if (player.Health >= kFullHealth) {
    ShowMessage("You look fine to us, Pal!  Quit wasting our time!",
                {.color = 15, .row = 16, .centred = 1});
    door.PressEnter();
    return;
  }
  // Less than the price of one point: no offer is made.
  if (player.Money < kPricePerPoint) {
    ShowMessage("Sorry...You don't have enough money for our services!",
                {.color = 15, .row = 16, .centred = 1});
    door.PressEnter();
    return;
  }
  ShowMessage("[}H}]eal As Much As Possible / [}F}]orget It",
              {.color = 9, .row = 10, .column = 9, .centred = 0, .codes = 1});
  // Any answer other than H leaves without Press Enter.
  if (ReadKey(10, 50) != "H") return;

  const int missing = kFullHealth - player.Health;
  // Worked out in 16 bits: a price too large for that is an Overflow error.
  const int16_t fullPrice = RoundToInt16(static_cast<double>(kPricePerPoint) * missing);
  // Health 40 with $123: 60 points cost 300 > 123, so 123 / 5 = 24 points are bought for 120,
  // giving 64% and $3 left.
  if (fullPrice > player.Money) {
    // As much as the money pays for; the change stays with the player.
    const int32_t points = player.Money / kPricePerPoint;
    player.Health = static_cast<int16_t>(player.Health + points);
    player.Money -= points * kPricePerPoint;
  } else {
    // Health 90 with $1000: 10 points cost 50, leaving $950.
    player.Health = kFullHealth;
    player.Money -= fullPrice;
  }
  ShowMessage("Thank You!  ~Your Health is now at~ " + std::to_string(player.Health) + "%",
              {.color = 15, .row = 16, .centred = 1, .codes = 1});
  door.PressEnter();
}

void Game::RobStore() {
  // Armed first, so an error thrown later, such as a missing ripoff.dat, leaves ErrorLocation at
  // kLocRobStore.
  Arm(kLocRobStore);
  if (player.RobberiesLeft <= 0) {
    door.ClearScreen(0);
    ShowMessage("}You decide...}to lay off the robberies for today!",
                {.color = 9, .row = 12, .centred = 1, .codes = 1});
    door.PressEnter();
    return;
  }
  // The knockove screen is drawn before the store lookup, so a store number with no entry still
  // shows it.
  ShowScreen("knockove.ans");

  Random& random = door.platform().random;
  // The five draws are always made in this order, even if the player then forgets it. Scripted
  // tests supply them in this sequence.
  const int successRoll = random.Roll(100);
  // At level 4, a loot roll of 500 gives 2000.
  const int32_t loot = RoundToInt32(static_cast<double>(random.Roll(500)) * CheckedLevel());
  const int crowdRoll = random.Roll(10);
  const int storeNumber = random.Roll(kStoreCount);
  const int policeRoll = random.Roll(100);

  const std::optional<std::string> store = FindStore(files(), storeNumber);
  // No store with that number: nothing is taken and no robbery is used.
  if (!store) return;
  ShowMessage("~You head into~ " + *store,
              {.color = 15, .row = 8, .column = 9, .centred = 0, .codes = 1});
  // The crowd roll only changes this text; above 5 the clerk is alone.
  ShowMessage(crowdRoll > 5 ? "The clerk is alone in the store!  What do you do?"
                            : "There are other people in the store!  What do you do?",
              {.color = 15, .row = 10, .column = 9, .centred = 0, .codes = 1});
  ShowMessage("[}R}]ob The Store / [}F}]orget It",
              {.color = 9, .row = 12, .column = 9, .centred = 0, .codes = 1});
  // Forgetting it uses no robbery and needs no Enter.
  if (ReadKey(12, 39) != "R") return;

  // All three must hold. Level 3 with 9999 paid and a police roll of 9 is busted; level 3 with
  // 10000 paid is not.
  if (policeRoll < kBustBelow && player.Level > kSafeLevels &&
      player.PayoffTotal < kSafePayoff) {
    ShowMessage("Too Bad...The Cops show up and bust you!",
                {.color = 12, .row = 13, .column = 9, .centred = 0, .codes = 0});
    // Both are drawn before the checks below, so the draws happen even with no members or no
    // money. With 5 members and $1000, draws of 2 and 300 leave 3 members and $700.
    const int jailed = random.Roll(player.GangMembers);
    const int32_t fine = random.Roll(player.Money);
    ShowMessage("Avoid the hassle and Pay the Cops off next time!",
                {.color = 9, .row = 16, .column = 9, .centred = 0, .codes = 0});
    // A bust uses a robbery and gives no points.
    --player.RobberiesLeft;
    if (player.Money > 0) {
      ShowMessage("~You have to pay a fine of $~" + std::to_string(fine),
                  {.color = 15, .row = 15, .column = 9, .centred = 0, .codes = 1});
      player.Money -= fine;
    }
    if (player.GangMembers > 0) {
      ShowMessage(std::to_string(jailed) + " ~gang member(s) are taken away to jail...~",
                  {.color = 15, .row = 14, .column = 9, .centred = 0, .codes = 1});
      player.GangMembers = static_cast<int16_t>(player.GangMembers - jailed);
    }
    door.PressEnter();
    return;
  }

  // A success roll of exactly 20 fails: every robbery that gets this far is counted.
  if (successRoll > kFailureUpTo) {
    ShowMessage("Success!", {.color = 12, .row = 14, .column = 9, .centred = 0, .codes = 0});
    ShowMessage("You manage to overpower the clerk and rip off",
                {.color = 9, .row = 15, .column = 9, .centred = 0, .codes = 0});
    // The pause comes before the amount appears.
    door.WaitSeconds(1);
    ShowMessage("$" + std::to_string(loot),
                {.color = 15, .row = 15, .column = 55, .centred = 0, .codes = 0});
    // Summed in double and rounded back to 32 bits.
    player.Money = RoundToInt32(static_cast<double>(player.Money) + loot);
    // The points roll is drawn only here, after the key, so tests script it after the "r".
    player.Points = RoundToInt32(static_cast<double>(player.Points) + random.Roll(1500));
    --player.RobberiesLeft;
  } else {
    ShowMessage("Oh No...", {.color = 12, .row = 14, .column = 9, .centred = 0, .codes = 0});
    ShowMessage("The clerk overpowers you and runs you out of the store!",
                {.color = 9, .row = 15, .column = 9, .centred = 0, .codes = 0});
    --player.RobberiesLeft;
  }
  door.PressEnter();
}

}  // namespace ak
