// Gang recruiting and the police payoff (placeholder until the activity lands).
#include "game/game.h"

namespace ak {

void Game::RecruitMembers() {}
void Game::PayPolice() {}

}  // namespace ak
