// The bar: its little menu, blackjack against the dealer and talks with Vinny.
#include <cmath>
#include <optional>
#include <string>

#include "game/game.h"
#include "platform/errors.h"
#include "platform/item_reader.h"
#include "platform/machine.h"
#include "platform/number.h"

namespace ak {

namespace {

// Runs the bar: a key loop sends the caller to blackjack, to Vinny or to the wall until L is
// pressed, or until an activity that is closed for the day sets LeaveBarForMenu, which makes
// VisitBar return past its own menu. PlayBlackjack plays hand after hand. Each pass checks the
// hands left and the money, takes a bet, deals, plays the player's turn and then the dealer's, and
// settles Money and Points. TalkToVinny draws a topic, then scans the sayings file as number and
// text pairs for the first entry that matches. Both activities clear LeaveBarForMenu on entry, so
// a true left from an earlier visit cannot end this one.
constexpr const char* kVinnyFile = "jtalk.dat";

// Every result line of the table is printed at the same place.
constexpr MessageSet kResultLine{.color = 9, .row = 16, .column = 8, .centred = 0, .codes = 1};

std::string Num(int32_t n) { return std::to_string(n); }

}  // namespace

void Game::VisitBar() {
  for (;;) {
    Arm(kLocBar);
    ShowScreen("thebar.ans");
    const std::string key = ReadKey(15, 48);
    // Any key other than P, T, R or L does nothing, and the loop redraws the bar screen.
    if (key == "P") {
      ShowScreen("blackins.ans", 1);
      PlayBlackjack();
      // True only when the dealer has shut down; running out of money returns here with it false,
      // so the bar menu comes back.
      if (LeaveBarForMenu) return;
    } else if (key == "T") {
      TalkToVinny();
      if (LeaveBarForMenu) return;
    } else if (key == "R") {
      VisitWall();
    } else if (key == "L") {
      return;
    }
  }
}

namespace {

// A card or a total printed at its place on the table.
void ShowFigure(Game& g, int32_t value, int16_t row, int16_t col) {
  g.ShowMessage(Num(value), {.color = 15, .row = row, .column = col, .centred = 0, .codes = 0});
}

// Money or points after a change, with the range check of a 32-bit field.
int32_t Plus(int32_t a, int64_t b) { return RoundToInt32(static_cast<double>(a) + b); }

}  // namespace

void Game::PlayBlackjack() {
  LeaveBarForMenu = false;
  Random& random = door.platform().random;
  CallerState& s = cs();

  for (;;) {
    Arm(kLocBlackjack);
    int32_t dealerTotal = 0;
    int32_t playerTotal = 0;

    // A zero or negative count closes the table and sends the player to the main menu; the money
    // check below only returns to the bar.
    if (player.BlackjackHandsLeft <= 0) {
      door.ClearScreen(0);
      ShowMessage("}Sorry...}The Dealer has shut down for the day!",
                  {.color = 9, .row = 11, .centred = 1, .codes = 1});
      door.PressEnter();
      LeaveBarForMenu = true;
      return;
    }
    if (player.Money <= 0) {
      door.ClearScreen(0);
      ShowMessage("}Sorry...}You don't have any money to play with!",
                  {.color = 9, .row = 12, .centred = 1, .codes = 1});
      door.PressEnter();
      return;
    }

    ShowScreen("black1.ans");
    ShowFigure(*this, player.Money, 11, 28);
    ShowFigure(*this, player.BlackjackHandsLeft, 13, 20);

    // The bet: a whole number; 0 (or nothing) leaves the table. A negative amount is refused
    // like one above the money on hand: taking it from Money would hand out money.
    int32_t bet = 0;
    for (;;) {
      door.InputField(10, 0, 15, 0, 1, "", 0, 0, 9, 43, 1);
      // nearbyint rounds halves to even under the default rounding mode, so 2.5 becomes 2 and 3.5
      // becomes 4. A value beyond the 32-bit range is larger than Money and is refused.
      const double amount = std::nearbyint(LeadingNumber(s.InputResult));
      if (amount == 0) break;
      if (amount > 0 && amount <= player.Money) {
        bet = static_cast<int32_t>(amount);
        break;
      }
      ShowMessage("You don't have that much money!",
                  {.color = 9, .row = 16, .centred = 1, .codes = 1});
      door.PressEnter();
      door.ClearSpan(9, 43, 10, 0);
    }
    if (bet == 0) return;

    ShowScreen("black2.ans");
    // The stake leaves before the deal. A push gives back the bet and a win pays 3 × bet, so the
    // net gain is twice the bet: with 1000 on hand, a bet of 100 leaves 900, and a win brings it
    // to 1200.
    player.Money -= bet;
    --player.BlackjackHandsLeft;
    // Computed in 64 bits, so three times a large bet cannot overflow before Plus checks the
    // range.
    const int64_t winnings = 3 * static_cast<int64_t>(bet);
    auto win = [&] {
      player.Money = Plus(player.Money, winnings);
      player.Points = Plus(player.Points, 1000);
    };

    // The deal: dealer up, player, dealer hole, player; each card 1 to 11.
    const int32_t up = random.Roll(11);
    int32_t playerFirst = random.Roll(11);
    int32_t hole = random.Roll(11);
    const int32_t playerSecond = random.Roll(11);
    ShowFigure(*this, up, 8, 11);
    ShowFigure(*this, playerFirst, 13, 11);
    ShowFigure(*this, playerSecond, 13, 19);
    // The bars hide the hole card; reveal clears these two columns and prints the hole card in
    // their place.
    ShowMessage("||", {.color = 15, .row = 8, .column = 19, .centred = 0, .codes = 0});

    dealerTotal = up + hole;
    playerTotal = playerFirst + playerSecond;
    // Two aces make 12, not a bust: the second one counts 1.
    if (dealerTotal == 22) {
      dealerTotal = 12;
      // A reveal then shows the hole card as 1 next to the total of 12.
      hole = 1;
    }
    if (playerTotal == 22) {
      playerTotal = 12;
      playerFirst = 1;
    }

    auto reveal = [&] {
      door.ClearSpan(8, 19, 2, 0);
      ShowFigure(*this, hole, 8, 19);
      ShowFigure(*this, dealerTotal, 11, 69);
    };
    auto clearResult = [&] { door.ClearSpan(16, 8, 52, 0); };

    // Checked before the dealer-only and player-only naturals, so two naturals push instead of the
    // dealer winning. Each continue starts the next hand at the top, with the checks on hands and
    // money.
    if (dealerTotal == 21 && playerTotal == 21) {
      reveal();
      ShowMessage("}You both have Blackjack!}  It's a push!", kResultLine);
      player.Money = Plus(player.Money, bet);
      door.PressEnter();
      continue;
    }
    if (dealerTotal == 21) {
      reveal();
      ShowMessage("}The Dealer} has Blackjack!", kResultLine);
      door.PressEnter();
      clearResult();
      continue;
    }
    if (playerTotal == 21) {
      reveal();
      ShowFigure(*this, playerTotal, 16, 69);
      ShowMessage("}You have Blackjack!}  You win $" + std::to_string(winnings), kResultLine);
      door.PressEnter();
      win();
      continue;
    }

    // The player's turn.
    int16_t playerColumn = 27;
    bool bust = false;
    while (playerTotal <= 21) {
      ShowFigure(*this, playerTotal, 16, 69);
      ShowMessage("[}H}]it / [}S}]tand",
                  {.color = 9, .row = 4, .column = 57, .centred = 0, .codes = 1});
      // Any key other than H stands.
      if (ReadKey(4, 72) != "H") {
        ShowMessage("}Okay!}  Now let's see what the Dealer does!", kResultLine);
        door.WaitSeconds(1);
        clearResult();
        break;
      }
      // Later cards use Roll(10), so a card drawn after the deal is never 11.
      const int32_t card = random.Roll(10);
      playerTotal += card;
      ShowFigure(*this, card, 13, playerColumn);
      ShowFigure(*this, playerTotal, 16, 69);
      if (playerTotal > 21) {
        ShowMessage("}Sorry...}You bust!", kResultLine);
        door.PressEnter();
        bust = true;
        break;
      }
      if (playerTotal == 21) {
        ShowMessage("}You have 21!}  Now let's see what the Dealer does!", kResultLine);
        door.WaitSeconds(1);
        clearResult();
        break;
      }
      playerColumn = static_cast<int16_t>(playerColumn + 8);
    }
    // A bust loses the stake and the dealer does not play.
    if (bust) continue;

    // The dealer's turn: stands on 16.
    reveal();
    int16_t dealerColumn = 27;
    // The dealer draws below 16. After a draw that lands on 16 to 21, the next pass prints the
    // stand message; above 21 the loop ends without it. For example, 10 + 5 = 15 draws a 1 to
    // reach 16 and stands.
    while (dealerTotal <= 21) {
      if (dealerTotal >= 16) {
        ShowMessage("}Dealer} stands!", kResultLine);
        door.WaitSeconds(1);
        clearResult();
        break;
      }
      const int32_t card = random.Roll(10);
      dealerTotal += card;
      door.WaitSeconds(1);
      ShowFigure(*this, card, 8, dealerColumn);
      ShowFigure(*this, dealerTotal, 11, 69);
      door.WaitSeconds(1);
      dealerColumn = static_cast<int16_t>(dealerColumn + 8);
    }

    // The player is never over 21 here. The branches are taken in this order: equal totals push; a
    // higher dealer total of 21 or less wins for the dealer; a higher player total wins. Only a
    // dealer bust is left for the final branch: for example, 20 against 23 fails the dealer and
    // player branches.
    if (playerTotal == dealerTotal) {
      ShowMessage("}It's a push...}Nobody Wins!", kResultLine);
      player.Money = Plus(player.Money, bet);
      door.PressEnter();
    } else if (dealerTotal <= 21 && playerTotal < dealerTotal) {
      ShowMessage("}Sorry...}The Dealer Wins!", kResultLine);
      door.PressEnter();
    } else if (playerTotal > dealerTotal) {
      ShowMessage("}Congratulations!}  You Win $" + std::to_string(winnings), kResultLine);
      door.PressEnter();
      win();
    } else {
      ShowMessage("The }Dealer} busts!", kResultLine);
      door.WaitSeconds(1);
      clearResult();
      ShowMessage("}Congratulations...}You win $" + std::to_string(winnings), kResultLine);
      win();
      door.PressEnter();
    }
  }
}

void Game::TalkToVinny() {
  Arm(kLocVinny);
  LeaveBarForMenu = false;
  // The topic is drawn even when Vinny will not talk: the draws keep their order.
  const int topic = door.platform().random.Roll(15);
  if (player.VinnyTalksLeft <= 0) {
    door.ClearScreen(0);
    ShowMessage("}Vinny} doesn't want to talk to you anymore today!",
                {.color = 9, .row = 12, .centred = 1, .codes = 1});
    door.PressEnter();
    LeaveBarForMenu = true;
    return;
  }

  // A missing file ends with an error before any talk is used.
  std::optional<std::string> text = files().Read(kVinnyFile);
  if (!text) throw RuntimeError(kErrFileNotFound, std::string(kVinnyFile) + ": File not found");
  std::optional<std::string> saying;
  ItemReader in(*text);
  // Items are read in pairs, the topic number and then the saying. The first entry whose number
  // parses to the topic is used and later duplicates are ignored.
  while (!in.AtEnd()) {
    const std::string number = in.Read();
    std::string said = in.Read();
    if (LeadingNumber(number) == topic) {
      saying = std::move(said);
      break;
    }
  }
  // Nobody has a line for this topic: no talk is used.
  if (!saying) return;

  ShowScreen("jtalk.ans");
  door.WaitSeconds(1);
  ShowMessage("}`} " + *saying + " }'}", {.color = 11, .row = 14, .centred = 1, .codes = 1});
  door.WaitSeconds(1);
  ShowMessage("You thank }Vinny} and decide to move on...",
              {.color = 9, .row = 16, .centred = 1, .codes = 1});
  door.PressEnter();
  // The talk is spent only after a saying has been shown.
  --player.VinnyTalksLeft;
}

}  // namespace ak
