// The Boss's number game, winning the game and the last winner, with scripted draws.
#include <sys/stat.h>

#include "game/activity_fixture_test.h"
#include "game/player.h"
#include "platform/files.h"

namespace ak {
namespace {

class BossTest : public ActivityTest {
 protected:
  // The empty prompt where a guess is typed.
  std::string GuessPrompt(int16_t row) { return Text("", 15, row, 16, 0, 1); }
  std::string Hint(const char* word, int16_t row) {
    return Message(std::string("}<-} The number is }") + word + "} than that!", 9, row, 29, 0,
                   1);
  }
  std::string GotIt(int16_t row) { return Text("}<-} You got it!", 12, row, 29, 0, 1); }
};

TEST_F(BossTest, TwentyWinsAfterTwentyOneGetsLowerAndPaysPerMemberAndLevel) {
  game.player.Level = 4;
  game.player.GangMembers = 7;
  game.player.Points = 500;
  Rolls(20, {20});
  Keys("21" "20" "\r");
  Run([&] { game.VisitBoss(); });

  ExpectInOrder({ScreenFile("gangplay"), Message("Razor", 9, 6, 16, 0, 0), GuessPrompt(11),
                 Hint("Lower", 11), GuessPrompt(13), GotIt(13),
                 Message("~Since you have~ 7 ~Gang Member(s)...I award you $~14000~!~", 15, 16,
                         0, 1, 1),
                 " Press <"});
  EXPECT_EQ(game.player.Money, 1000 + 14000);
  EXPECT_EQ(game.player.Points, 1500);
  EXPECT_EQ(game.player.BossVisitsLeft, 2);
  EXPECT_EQ(game.GameWon, "N");
}

TEST_F(BossTest, ThreeMissesCostTheVisitAndEmptyAnswersAreNoGuess) {
  game.player.GangMembers = 5;
  game.player.BossVisitsLeft = 1;
  Rolls(20, {9});
  // Nothing, letters (0), 7 and a letter (7), 25: only the empty answer is asked again.
  Keys("\r" "ab" "7x" "25" "\r");
  Run([&] { game.VisitBoss(); });

  ExpectInOrder({GuessPrompt(11), GuessPrompt(11), Hint("Higher", 11), GuessPrompt(13),
                 Hint("Higher", 13), GuessPrompt(15), Hint("Lower", 15),
                 Message("}I am sorry my friend...}I cannot give you anything this time!", 9, 16,
                         0, 1, 1)});
  EXPECT_EQ(Count(GuessPrompt(11)), 2u);
  EXPECT_EQ(Count(GuessPrompt(17)), 0u);
  EXPECT_EQ(game.player.BossVisitsLeft, 0);
  EXPECT_EQ(game.player.Money, 1000);
  EXPECT_EQ(game.player.Points, 0);

  // The day's visits are spent: the Boss sleeps, and no number is drawn.
  h.ClearSent();
  Keys("\r");
  Run([&] { game.VisitBoss(); });
  ExpectInOrder({Message("}The Boss is sleeping now...}He won't see you again today!", 9, 12, 0,
                         1, 1)});
  EXPECT_EQ(Count(ScreenFile("gangplay")), 0u);
  EXPECT_EQ(game.player.BossVisitsLeft, 0);
}

TEST_F(BossTest, RightGuessWithoutMembersPaysNothingBelowTheTopLevel) {
  game.player.Level = 9;
  Rolls(20, {1});
  Keys("1\r" "\r");
  Run([&] { game.VisitBoss(); });
  ExpectInOrder({GotIt(11), Message("}Sorry...No Gang Members...}I cannot give you anything this "
                                    "time!",
                                    9, 16, 0, 1, 1)});
  EXPECT_EQ(game.player.Money, 1000);
  EXPECT_EQ(game.player.Points, 0);
  EXPECT_EQ(game.player.BossVisitsLeft, 2);
}

TEST_F(BossTest, WinningAtLevelTenResetsThePlayerInPlaceAndNamesTheWinner) {
  // Razor is the second player; the first must not be touched by the save.
  PlayerRecord other = Razor();
  other.RealName = "MARY ROE";
  other.PlayerAlias = "Queenie";
  h.dir.Write("player.dat", EncodePlayerRecord(other) + EncodePlayerRecord(Razor()));
  h.dir.Write("lastwin.dat", "\"Old King            \"\r\n");
  struct stat before {};
  ASSERT_EQ(stat((h.dir / "lastwin.dat").c_str(), &before), 0);

  PlayerRecord& p = game.player;
  p.Level = 10;
  p.GangMembers = 0;  // the game is won even without a gang
  p.Money = 987654;
  p.Points = 123456;
  p.PayoffTotal = 90000;
  p.FightsLeft = 0;
  p.BossVisitsLeft = 1;
  p.Health = 40;
  p.WeaponName = "Tommy Gun";
  p.WeaponNumber = 5;
  p.WeaponBuyBack = 2500;
  p.AttackStrength = 900;
  p.ProtectionName = "Armor";
  p.ProtectionNumber = 4;
  p.ProtectionBuyBack = 800;
  p.DefensiveStrength = 700;
  p.BlackjackHandsLeft = 0;
  p.VinnyTalksLeft = 0;
  p.LastDate = "12-11-2026";
  game.PlayerRecordNumber = 2;

  Rolls(20, {13});
  Keys("13" "\r");
  const double start = h.clock.Monotonic();
  Run([&] { game.VisitBoss(); });

  ExpectInOrder({GotIt(11), ScreenFile("gangwin"), Message("Razor", 9, 6, 24, 0, 0), " Press <",
                 Message("Hang on for a sec...}Reseting your stats!}", 9, 16, 0, 1, 1)});
  EXPECT_GE(h.clock.Monotonic() - start, 2.0);
  EXPECT_EQ(game.GameWon, "Y");
  EXPECT_EQ(h.dir.Read("lastwin.dat"), "\"Razor               \"\r\n");
  // Replaced through a new file, never rewritten in place.
  struct stat after {};
  ASSERT_EQ(stat((h.dir / "lastwin.dat").c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  // Nothing was appended: the reset player lives in the same record.
  EXPECT_EQ(h.dir.Read("player.dat").size(), 300u);

  EXPECT_EQ(game.player, Razor());  // level 1, $1000, every counter full, same alias
  game.SavePlayer();
  std::string file = h.dir.Read("player.dat");
  ASSERT_EQ(file.size(), 300u);
  EXPECT_EQ(file.substr(0, 150), EncodePlayerRecord(other));
  EXPECT_EQ(DecodePlayerRecord(file.substr(150)), Razor());

  // The winner can go again at once; a second win names the alias again.
  h.dir.Write("lastwin.dat", "\"Someone Else        \"\r\n");
  game.player.Level = 10;
  Rolls(20, {4});
  Keys("4\r" "\r");
  Run([&] { game.VisitBoss(); });
  EXPECT_EQ(h.dir.Read("lastwin.dat"), "\"Razor               \"\r\n");
  EXPECT_EQ(game.player.Level, 1);
}

struct LastWinCase {
  const char* name;
  const char* file;  // nullptr: no lastwin.dat
  const char* text;
  int16_t colour;
};

TEST_F(BossTest, LastWinnerShowsTheNameOrNobody) {
  const LastWinCase cases[] = {
      {"missing", nullptr, "[ }No one yet!} ]", 11},
      // An empty file names nobody instead of ending the game with an error.
      {"empty", "", "[ }No one yet!} ]", 11},
      {"winner", "\"Razor               \"\r\n", "@[@ Razor @]@", 15},
      {"unquoted", "Big Al\r\n", "@[@ Big Al @]@", 15},
  };
  for (const LastWinCase& c : cases) {
    SCOPED_TRACE(c.name);
    h.files.Remove("lastwin.dat");
    if (c.file != nullptr) h.dir.Write("lastwin.dat", c.file);
    h.ClearSent();
    Keys("\r");
    Run([&] { game.ShowLastWinner(); });
    ExpectInOrder({ScreenFile("lastwin"), Message(c.text, c.colour, 10, 0, 1, 1), " Press <"});
  }
}

}  // namespace
}  // namespace ak
