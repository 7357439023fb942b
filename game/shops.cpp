// The weapon and protection shops (placeholder until the activity lands).
#include "game/game.h"

namespace ak {

void Game::WeaponShop() {}
void Game::ProtectionShop() {}

}  // namespace ak
