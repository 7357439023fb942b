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
  CallerState& s = cs();
  // The top ten lists players by alias; the BBS's name for the caller comes back after.
  std::string kept = s.UserName;
  s.UserName = TrimRight(player.PlayerAlias);
  UpdateTopTen(door, player.Points, PlayersOnFile());
  OfferTopTen(door, "N");
  s.UserName = kept;
}

void Game::QuitGame() {
  Arm(kLocQuit);
  CallerState& s = cs();
  // Saved first: an error in the bulletin files ends the program and must not lose the player.
  SavePlayer();
  Arm(kLocQuit);
  std::string kept = s.UserName;
  s.UserName = TrimRight(player.PlayerAlias);
  UpdateTopTen(door, player.Points, PlayersOnFile());
  OfferTopTen(door, "Y");
  s.UserName = kept;
  door.ClearScreen(0);
  ShowScreen("closeme.ans");
  door.ExitDoor("Y");
}

}  // namespace ak
