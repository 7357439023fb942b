// The wall (placeholder until the activity lands).
#include "game/game.h"

namespace ak {

void Game::VisitWall() {}

}  // namespace ak
