// Punk fights (placeholder until the activity lands).
#include "game/game.h"

namespace ak {

void Game::FightPunks() {}

}  // namespace ak
