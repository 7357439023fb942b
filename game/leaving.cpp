// Time left, the instructions, the top ten from the menu, and quitting.
#include "bulletin/topten.h"
#include "game/game.h"

namespace ak {

void Game::ShowTimeLeft() {
  Arm(kLocTimeLeft);
  CallerState& s = cs();
  ShowScreen("time.ans");
  door.DisplayText(std::to_string(s.MinutesOn) + " *}minute(s)}", 15, 0, 0, 0, 10, 43, 0, 0, 0,
                   1);
  door.DisplayText(std::to_string(s.TimeLeft) + " *}minute(s)}", 15, 0, 0, 0, 13, 43, 0, 0, 0,
                   1);
  door.PressEnter();
}

void Game::ShowInstructions() {
  Arm(kLocInstructions);
  for (const char* screen :
       {"instruc1.ans", "instruc2.ans", "instruc3.ans", "instruc4.ans", "instruc5.ans"}) {
    ShowScreen(screen, 1);
  }
}

void Game::ListTopTen() {
  Arm(kLocListTopTen);
  // The top ten lists players by alias.
  UpdateTopTen(door, player.Points, TrimRight(player.PlayerAlias), PlayersOnFile());
  OfferTopTen(door, "N");
}

void Game::QuitGame() {
  Arm(kLocQuit);
  // Saved first: an error in the bulletin files ends the program and must not lose the player.
  SavePlayer();
  Arm(kLocQuit);
  UpdateTopTen(door, player.Points, TrimRight(player.PlayerAlias), PlayersOnFile());
  OfferTopTen(door, "Y");
  door.ClearScreen(0);
  ShowScreen("closeme.ans");
  door.ExitDoor("Y");
}

}  // namespace ak
