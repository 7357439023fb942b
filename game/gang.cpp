// Gang recruiting and the police payoff.
#include <string>

#include "game/game.h"
#include "platform/number.h"

namespace ak {

namespace {

// Dollars per recruit; an answer of 3 costs 3 * 1000 = 3000.
constexpr int32_t MemberPrice = 1000;
// The gang's size limit. It is tested before the money, so a full gang is refused whatever the
// player has.
constexpr int16_t MaxGangMembers = 10;

}  // namespace

// Each pass redraws the screen and asks again. Over-limit and unaffordable answers go round with
// `continue`. A full gang, too little money, a non-positive answer or a finished purchase return.
void Game::RecruitMembers() {
  for (;;) {
    // Armed on every pass, so a retry keeps the same location.
    Arm(kLocRecruit);
    ShowScreen("recruit.ans");
    const std::string members =
        "~You currently have~ " + std::to_string(player.GangMembers) + " ~member(s)~";
    if (player.GangMembers >= MaxGangMembers) {
      ShowMessage(members, {.color = 15, .row = 8, .column = 9, .centred = 0, .codes = 1});
      ShowMessage("You can't recruit any more gang members.",
                  {.color = 15, .row = 16, .centred = 1});
      door.PressEnter();
      return;
    }
    // This refusal comes before the member count is shown, so the screen carries only this line.
    if (player.Money < MemberPrice) {
      ShowMessage("You don't have enough money to recruit any gang members.",
                  {.color = 15, .row = 16, .centred = 1});
      door.PressEnter();
      return;
    }
    ShowMessage(members, {.color = 15, .row = 8, .column = 9, .centred = 0, .codes = 1});
    ShowMessage("~You currently have~ $" + std::to_string(player.Money) + " ~on hand~",
                {.color = 15, .row = 9, .column = 9, .centred = 0, .codes = 1});
    door.InputField(2, 0, 15, 0, 1, "How many would you like to recruit? ", 15, 0, 11, 9, 1);
    // Whole members only: a half is rounded before anything is tested or charged.
    const int16_t count = ToInt16(cs().InputResult);
    // Empty, zero, negative or unreadable answers leave quietly, with no Press Enter.
    if (count <= 0) return;

    // With 7 members, an answer of 4 gives 11 > 10: refused, then asked again with nothing
    // charged.
    if (count + player.GangMembers > MaxGangMembers) {
      ShowMessage("Sorry...You can only recruit up to 10 Gang Members!",
                  {.color = 15, .row = 16, .centred = 1});
      door.PressEnter();
      continue;
    }
    // The limit check has passed, so count is at most 10 minus the members and the cost stays
    // within 10000.
    const int32_t cost = count * MemberPrice;
    if (cost > player.Money) {
      ShowMessage("Sorry...You don't have enough money for that many Gang Members!",
                  {.color = 15, .row = 16, .centred = 1});
      door.PressEnter();
      continue;
    }
    player.Money -= cost;
    // The sum is at most MaxGangMembers, so the narrowing cast is exact.
    player.GangMembers = static_cast<int16_t>(player.GangMembers + count);
    ShowMessage("Thank You!  ~You now have~ " + std::to_string(player.GangMembers) +
                    " ~member(s)~",
                {.color = 15, .row = 16, .centred = 1, .codes = 1});
    door.PressEnter();
    return;
  }
}

void Game::PayPolice() {
  for (;;) {
    Arm(kLocPayPolice);
    ShowScreen("cops.ans");
    ShowMessage("~Money payed so far is~ $" + std::to_string(player.PayoffTotal),
                {.color = 15, .row = 8, .column = 9, .centred = 0, .codes = 1});
    ShowMessage("~You currently have~ $" + std::to_string(player.Money),
                {.color = 15, .row = 9, .column = 9, .centred = 0, .codes = 1});
    door.InputField(8, 0, 15, 0, 1, "How much would you like to pay? : $", 15, 0, 11, 9, 1);
    const int32_t amount = ToInt32(cs().InputResult);
    // A negative payment would take money back from the police: nothing happens.
    if (amount <= 0) return;

    if (amount > player.Money) {
      ShowMessage("You don't have that much money!", {.color = 15, .row = 16, .centred = 1});
      door.PressEnter();
      continue;
    }
    player.PayoffTotal = RoundToInt32(static_cast<double>(player.PayoffTotal) + amount);
    player.Money -= amount;
    ShowMessage("Thank You!  ~Your total payoff is now~ $" + std::to_string(player.PayoffTotal),
                {.color = 15, .row = 16, .centred = 1, .codes = 1});
    door.PressEnter();
    return;
  }
}

}  // namespace ak
