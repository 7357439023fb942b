// The Boss's number game, winning, the last winner (placeholder until the activity lands).
#include "game/game.h"

namespace ak {

void Game::VisitBoss() {}
void Game::WinGame() {}
void Game::ShowLastWinner() {}

}  // namespace ak
