// The main menu and the game's message routine.
#include "game/game.h"

namespace ak {

// Draws MessageText using the stored Message* settings. These persist between calls, so each call
// reuses whatever the last one set.
void Game::ShowMessage() {
  door.DisplayText(MessageText, MessageColor, MessageBackground, 0, 0, MessageRow, MessageColumn,
                   1, MessageCentred, 0, MessageCodes);
}

// Only the settings present in `set` are replaced. The centred calls in TryNextLevel give no
// column, for instance, so MessageColumn keeps its last value.
void Game::ShowMessage(std::string_view text, const MessageSet& set) {
  MessageText = std::string(text);
  if (set.color) MessageColor = *set.color;
  if (set.background) MessageBackground = *set.background;
  if (set.row) MessageRow = *set.row;
  if (set.column) MessageColumn = *set.column;
  if (set.centred) MessageCentred = *set.centred;
  if (set.codes) MessageCodes = *set.codes;
  ShowMessage();
}

void Game::ShowScreen(const std::string& name, int16_t pauseAfter) {
  door.ShowFile(name, pauseAfter, 1);
}

// Reads one key in the field at row and col and upper-cases it, so 'y' and 'Y' both match later
// checks.
std::string Game::ReadKey(int16_t row, int16_t col, int16_t fg, int16_t bg) {
  door.InputField(1, 0, fg, bg, 1, "", fg, bg, row, col, 0);
  return Upper(cs().InputResult);
}

void Game::MainMenu() {
  for (;;) {
    // Re-armed on each pass, because every activity arms its own location.
    Arm(kLocMainMenu);
    // player.dat stays open from the sign-on search until the menu is first shown.
    if (playerFile_.is_open()) playerFile_.Close();
    ShowScreen("main.ans");
    ShowMessage("*}E}}nter}-*}C}}hoice:}-}[ ]}",
                {.color = 8, .row = 19, .column = 32, .centred = 0, .codes = 1});
    // Keys that choose nothing are ignored without drawing the menu again.
    for (;;) {
      std::string key = ReadKey(19, 47, 15, 1);
      // Empty input, longer input and keys outside Dispatch all go back to reading a key, leaving
      // the menu as drawn.
      if (key.size() == 1 && Dispatch(key[0])) break;
    }
  }
}

bool Game::Dispatch(char key) {
  switch (key) {
    case 'R': RecruitMembers(); return true;
    case 'P': PayPolice(); return true;
    case 'F': FightPunks(); return true;
    case 'V': VisitBoss(); return true;
    case 'L': ListTopTen(); return true;
    case 'H': VisitHospital(); return true;
    case 'K': RobStore(); return true;
    case 'T': TryNextLevel(); return true;
    case 'C': ShowStatus(); return true;
    case 'W': WeaponShop(); return true;
    case 'D': ProtectionShop(); return true;
    case 'I': ShowInstructions(); return true;
    case 'G': VisitBar(); return true;
    case 'S': ShowLastWinner(); return true;
    case 'Y': ShowTimeLeft(); return true;
    case 'Q': QuitGame();
    default: return false;
  }
}

}  // namespace ak
