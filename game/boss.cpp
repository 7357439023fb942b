// The Boss's number game, winning the game and the last winner.
#include <string>

#include "game/game.h"
#include "platform/machine.h"
#include "platform/number.h"
#include "platform/scores_json.h"

namespace ak {

namespace {

constexpr int kBossGuesses = 3;
constexpr int16_t kFirstGuessRow = 11;
constexpr int16_t kWinningLevel = 10;

}  // namespace

void Game::VisitBoss() {
  Arm(kLocBoss);
  // A damaged record with a negative count must not mean endless visits.
  if (player.BossVisitsLeft <= 0) {
    door.ClearScreen(0);
    ShowMessage("}The Boss is sleeping now...}He won't see you again today!",
                {.color = 9, .row = 12, .centred = 1, .codes = 1});
    door.PressEnter();
    return;
  }
  ShowScreen("gangplay.ans");
  ShowMessage(TrimRight(player.PlayerAlias),
              {.color = 9, .row = 6, .column = 16, .centred = 0, .codes = 0});

  const int secret = door.platform().random.Roll(20);
  // The visit is spent before the first guess, so hanging up cannot buy a fresh number.
  --player.BossVisitsLeft;

  int16_t row = kFirstGuessRow;
  bool guessed = false;
  for (int guesses = 0; guesses < kBossGuesses;) {
    door.InputField(2, 0, 15, 0, 1, "", 15, 0, row, 16, 1);
    const std::string& answer = cs().InputResult;
    if (answer.empty()) continue;
    const int32_t guess = ToInt32(answer);
    if (guess == secret) {
      door.DisplayText(std::string_view("}<-} You got it!"), 12, 0, 0, 0, row, 29, 0, 0, 0, 1);
      guessed = true;
      break;
    }
    ShowMessage(guess > secret ? "}<-} The number is }Lower} than that!"
                               : "}<-} The number is }Higher} than that!",
                {.color = 9, .row = row, .column = 29, .centred = 0, .codes = 1});
    row = static_cast<int16_t>(row + 2);
    ++guesses;
  }

  if (!guessed) {
    ShowMessage("}I am sorry my friend...}I cannot give you anything this time!",
                {.color = 9, .row = 16, .centred = 1, .codes = 1});
    door.PressEnter();
    return;
  }
  if (player.Level == kWinningLevel) {
    WinGame();
    return;
  }
  if (player.GangMembers <= 0) {
    ShowMessage("}Sorry...No Gang Members...}I cannot give you anything this time!",
                {.color = 9, .row = 16, .centred = 1, .codes = 1});
    door.PressEnter();
    return;
  }
  const int32_t prize = RoundToInt32(500.0 * player.GangMembers * player.Level);
  player.Points = RoundToInt32(static_cast<double>(player.Points) + 1000);
  ShowMessage("~Since you have~ " + std::to_string(player.GangMembers) +
                  " ~Gang Member(s)...I award you $~" + std::to_string(prize) + "~!~",
              {.color = 15, .row = 16, .centred = 1, .codes = 1});
  door.PressEnter();
  player.Money = RoundToInt32(static_cast<double>(player.Money) + prize);
}

void Game::WinGame() {
  Arm(kLocWinGame);
  ShowScreen("gangwin.ans");
  ShowMessage(TrimRight(player.PlayerAlias),
              {.color = 9, .row = 6, .column = 24, .centred = 0, .codes = 0});
  door.PressEnter();
  ShowMessage("Hang on for a sec...}Reseting your stats!}",
              {.color = 9, .row = 16, .centred = 1, .codes = 1});
  door.WaitSeconds(2);
  GameWon = "Y";
  // Replaced by rename: a reader on another node sees the old winner or the new one, never
  // an empty or half-written file.
  files().ReplaceWhole(kLastWinFile,
                       "\"" + PadText(player.PlayerAlias, kPlayerAliasWidth) + "\"\r\n");
  // A fresh start under the same alias, in the same record; it is saved when the player
  // leaves, like every other change of the call.
  InitPlayerRecord();
}

void Game::ShowLastWinner() {
  Arm(kLocLastWinner);
  ShowScreen("lastwin.ans");
  // An empty file (left by a sysop or a full disk) names nobody; it is not worth ending
  // every caller's game who asks for the last winner.
  std::optional<std::string> name = ReadLastWinner(files());
  if (name) {
    ShowMessage("@[@ " + *name + " @]@",
                {.color = 15, .row = 10, .centred = 1, .codes = 1});
  } else {
    ShowMessage("[ }No one yet!} ]", {.color = 11, .row = 10, .centred = 1, .codes = 1});
  }
  door.PressEnter();
}

}  // namespace ak
