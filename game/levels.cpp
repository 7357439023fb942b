// Levels and the status screen (placeholder until the activity lands).
#include "game/game.h"

namespace ak {

void Game::TryNextLevel() {}
void Game::ShowStatus() {}

}  // namespace ak
