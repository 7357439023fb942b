// The bar: blackjack and Vinny (placeholder until the activity lands).
#include "game/game.h"

namespace ak {

void Game::VisitBar() {}
void Game::PlayBlackjack() {}
void Game::TalkToVinny() {}

}  // namespace ak
