// The hospital and store robbery (placeholder until the activity lands).
#include "game/game.h"

namespace ak {

void Game::VisitHospital() {}
void Game::RobStore() {}

}  // namespace ak
