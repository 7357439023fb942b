// The bar with scripted draws: the blackjack table hand by hand, the bets, Vinny's talks and
// the bar's own menu.
#include <string>
#include <vector>

#include "game/activity_fixture_test.h"

namespace ak {
namespace {

// A text the table shows: a result line (9 at row 16, column 8, codes) or a figure (a card
// or total in 15, no codes).
struct Shown {
  std::string text;
  int16_t fg, row, col, codes;
};
Shown Result(std::string text) { return {std::move(text), 9, 16, 8, 1}; }
Shown Figure(std::string text, int16_t row, int16_t col) {
  return {std::move(text), 15, row, col, 0};
}

const char* const kOkay = "}Okay!}  Now let's see what the Dealer does!";
const char* const kStands = "}Dealer} stands!";
const char* const kDealerWins = "}Sorry...}The Dealer Wins!";

struct HandCase {
  const char* name;
  int32_t money;
  const char* bet;
  std::vector<int> deal;   // dealer up, player, dealer hole, player: 1 to 11
  std::vector<int> draws;  // the player's hits, then the dealer's cards: 1 to 10
  const char* moves;       // H to hit, anything else stands
  std::vector<Shown> shown;
  int32_t moneyAfter;
  int32_t pointsAfter;
};

class BarTest : public ActivityTest {
 protected:
  std::string Show(const Shown& s) { return Message(s.text, s.fg, s.row, s.col, 0, s.codes); }
  std::string Centred(const std::string& text, int16_t fg, int16_t row) {
    return Message(text, fg, row, 0, 1, 1);
  }
  std::string BetPrompt() { return Text("", 0, 9, 43, 0, 1); }
};

TEST_F(BarTest, BlackjackHands) {
  const HandCase cases[] = {
      {"dealer's two 11s make 12 against the player's natural", 1000, "100", {11, 10, 11, 11}, {},
       "",
       {Figure("1", 8, 19), Figure("12", 11, 69), Figure("21", 16, 69),
        Result("}You have Blackjack!}  You win $300")},
       1200, 1000},
      {"both naturals push", 1000, "100", {10, 11, 11, 10}, {}, "",
       {Figure("11", 8, 19), Figure("21", 11, 69),
        Result("}You both have Blackjack!}  It's a push!")},
       1000, 0},
      {"dealer's natural", 1000, "100", {11, 9, 10, 11}, {}, "",
       {Figure("10", 8, 19), Figure("21", 11, 69), Result("}The Dealer} has Blackjack!")}, 900, 0},
      {"player stands on 12, dealer stands on 10 + 6", 1000, "100", {10, 5, 6, 7}, {}, "S",
       {Figure("12", 16, 69), Result(kOkay), Figure("6", 8, 19), Figure("16", 11, 69),
        Result(kStands), Result(kDealerWins)},
       900, 0},
      {"dealer draws on 15 and stands on 16", 1000, "100", {10, 10, 5, 9}, {1}, "s",
       {Figure("19", 16, 69), Result(kOkay), Figure("15", 11, 69), Figure("1", 8, 27),
        Figure("16", 11, 69), Result(kStands), Result("}Congratulations!}  You Win $300")},
       1200, 1000},
      {"dealer draws to 23 and busts", 1000, "100", {10, 9, 3, 9}, {10}, "S",
       {Figure("13", 11, 69), Figure("10", 8, 27), Figure("23", 11, 69),
        Result("The }Dealer} busts!"), Result("}Congratulations...}You win $300")},
       1200, 1000},
      {"19 against 19 after a draw pushes; any key stands", 1000, "100", {7, 10, 7, 9}, {5}, "q",
       {Figure("14", 11, 69), Figure("5", 8, 27), Figure("19", 11, 69), Result(kStands),
        Result("}It's a push...}Nobody Wins!")},
       1000, 0},
      {"dealer draws to exactly 21 against 20 and wins", 1000, "100", {10, 10, 5, 10}, {6}, "S",
       {Figure("20", 16, 69), Result(kOkay), Figure("15", 11, 69), Figure("6", 8, 27),
        Figure("21", 11, 69), Result(kStands), Result(kDealerWins)},
       900, 0},
      {"player busts", 1000, "100", {10, 10, 7, 5}, {10}, "H",
       {Figure("15", 16, 69), Figure("10", 13, 27), Figure("25", 16, 69),
        Result("}Sorry...}You bust!")},
       900, 0},
      {"player hits to 21, cards moving right", 1000, "100", {10, 10, 7, 5}, {2, 4}, "Hh",
       {Figure("2", 13, 27), Figure("17", 16, 69), Figure("4", 13, 35), Figure("21", 16, 69),
        Result("}You have 21!}  Now let's see what the Dealer does!"), Figure("17", 11, 69),
        Result(kStands), Result("}Congratulations!}  You Win $300")},
       1200, 1000},
      {"player's two 11s make 12", 1000, "100", {10, 11, 8, 11}, {}, "S",
       {Figure("12", 16, 69), Figure("18", 11, 69), Result(kStands), Result(kDealerWins)}, 900,
       0},
      {"a bet of all the money, lost", 250, "250", {10, 10, 9, 7}, {}, "S",
       {Figure("17", 16, 69), Figure("19", 11, 69), Result(kStands), Result(kDealerWins)}, 0, 0},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    h.ClearSent();
    game.player = Razor();
    game.player.Money = c.money;
    Rolls(11, c.deal);
    Rolls(10, c.draws);
    // The bet, the moves, Enter after the result, then a bet of nothing to leave; with no
    // money left the table sends the player away after one more Enter.
    Keys(std::string(c.bet) + "\r" + c.moves + "\r" + (c.moneyAfter > 0 ? "0\r" : "\r"));
    Run([&] { game.PlayBlackjack(); });

    std::vector<std::string> pieces = {
        ScreenFile("black1"), Show(Figure(std::to_string(c.money), 11, 28)),
        Show(Figure("10", 13, 20)), BetPrompt(), ScreenFile("black2"),
        Show(Figure(std::to_string(c.deal[0]), 8, 11)),
        Show(Figure(std::to_string(c.deal[1]), 13, 11)),
        Show(Figure(std::to_string(c.deal[3]), 13, 19)), Show(Figure("||", 8, 19))};
    for (const Shown& s : c.shown) pieces.push_back(Show(s));
    if (c.moneyAfter > 0) {
      pieces.push_back(ScreenFile("black1"));
      pieces.push_back(Show(Figure(std::to_string(c.moneyAfter), 11, 28)));
      pieces.push_back(Show(Figure("9", 13, 20)));
    } else {
      pieces.push_back(Centred("}Sorry...}You don't have any money to play with!", 9, 12));
    }
    ExpectInOrder(pieces);
    EXPECT_EQ(game.player.Money, c.moneyAfter);
    EXPECT_EQ(game.player.Points, c.pointsAfter);
    EXPECT_EQ(game.player.BlackjackHandsLeft, 9);
    EXPECT_FALSE(game.LeaveBarForMenu);
  }
}

TEST_F(BarTest, BetsAreWholeNumbersUpToTheMoneyOnHand) {
  // Refused: a negative bet, more than the money, more than any 32-bit number. Taken: 2.5,
  // as 2 (halves to even).
  Keys("-50\r" "\r" "1500\r" "\r" "9999999999" "\r" "2.5\r");
  Rolls(11, {10, 10, 10, 8});  // 18 against 20
  Keys("S" "\r" "\r");         // stand; Enter; an empty bet leaves the table
  Run([&] { game.PlayBlackjack(); });

  const std::string refusal = Centred("You don't have that much money!", 9, 16);
  EXPECT_EQ(Count(refusal), 3u);
  EXPECT_EQ(Count(Span(9, 43, 10)), 3u);
  ExpectInOrder({refusal, Span(9, 43, 10), BetPrompt(), refusal, Span(9, 43, 10), BetPrompt(),
                 refusal, Span(9, 43, 10), BetPrompt(), ScreenFile("black2"),
                 Show(Result(kDealerWins)), ScreenFile("black1"),
                 Show(Figure("998", 11, 28))});
  EXPECT_EQ(game.player.Money, 998);
  EXPECT_EQ(game.player.BlackjackHandsLeft, 9);
  EXPECT_FALSE(game.LeaveBarForMenu);
}

TEST_F(BarTest, TheBarRoutesItsKeysAndTheClosedTableGoesToTheMenu) {
  h.dir.Write("jtalk.dat", "3,Keep your head down.\r\n");
  Rolls(15, {3});
  // Another key redraws; a talk; the wall (no one wrote yet; decline); leave.
  Keys("x" "T" "\r" "r" "n" "l");
  Run([&] { game.VisitBar(); });
  ExpectInOrder({ScreenFile("thebar"), ScreenFile("thebar"), ScreenFile("jtalk"),
                 ScreenFile("thebar"), ScreenFile("wall"), ScreenFile("thebar")});
  EXPECT_EQ(Count(ScreenFile("thebar")), 4u);
  EXPECT_EQ(game.player.VinnyTalksLeft, 3);

  // With no hands left the table sends the player past the bar to the main menu: the bar
  // returns without its L.
  h.ClearSent();
  game.player.BlackjackHandsLeft = 0;
  Keys("p" "\r" "\r");
  Run([&] { game.VisitBar(); });
  ExpectInOrder({ScreenFile("thebar"), ScreenFile("blackins"), " Press <",
                 Centred("}Sorry...}The Dealer has shut down for the day!", 9, 11)});
  EXPECT_EQ(Count(ScreenFile("thebar")), 1u);
  EXPECT_EQ(Count(ScreenFile("black1")), 0u);
  EXPECT_TRUE(game.LeaveBarForMenu);

  // So does Vinny when he is done talking for the day; the topic is drawn all the same.
  h.ClearSent();
  game.player.VinnyTalksLeft = 0;
  Rolls(15, {9});
  Keys("t" "\r");
  Run([&] { game.VisitBar(); });
  ExpectInOrder({ScreenFile("thebar"),
                 Centred("}Vinny} doesn't want to talk to you anymore today!", 9, 12)});
  EXPECT_EQ(Count(ScreenFile("thebar")), 1u);
}

TEST_F(BarTest, VinnySaysTheLineOfTheDrawnTopic) {
  h.dir.Write("jtalk.dat",
              "1,\"Cash, then respect.\"\r\n"
              "2,Never bet the rent\r\n"
              "  3 , \"~Three~ is a crowd\"\r\n"
              "15,Last one\r\n");
  struct Talk {
    int topic;
    const char* saying;  // nullptr: no entry has the topic
  };
  const Talk talks[] = {{3, "~Three~ is a crowd"}, {1, "Cash, then respect."}, {15, "Last one"},
                        {7, nullptr}};
  int16_t left = 4;
  for (const Talk& t : talks) {
    SCOPED_TRACE(t.topic);
    h.ClearSent();
    Rolls(15, {t.topic});
    if (t.saying != nullptr) Keys("\r");
    const double start = h.clock.Monotonic();
    Run([&] { game.TalkToVinny(); });
    EXPECT_FALSE(game.LeaveBarForMenu);
    if (t.saying == nullptr) {
      // Nothing to say: back to the bar, and the talk is not used.
      EXPECT_EQ(Count(ScreenFile("jtalk")), 0u);
      EXPECT_EQ(game.player.VinnyTalksLeft, left);
      continue;
    }
    ExpectInOrder({ScreenFile("jtalk"),
                   Message(std::string("}`} ") + t.saying + " }'}", 11, 14, 0, 1, 1),
                   Centred("You thank }Vinny} and decide to move on...", 9, 16), " Press <"});
    EXPECT_GE(h.clock.Monotonic() - start, 2.0);
    EXPECT_EQ(game.player.VinnyTalksLeft, --left);
  }
}

TEST_F(BarTest, MissingSayingsAreARunTimeError) {
  Rolls(15, {2});
  try {
    game.TalkToVinny();
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
  EXPECT_EQ(game.player.VinnyTalksLeft, 4);
}

}  // namespace
}  // namespace ak
