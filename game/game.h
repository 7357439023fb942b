// The game: one Game object per run holds the door, the current player and the game's module
// state, and offers every routine of the game as a method. Activities read and change only
// the in-memory player; the record reaches player.dat at sign-up and when the player quits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/player.h"
#include "game/tables.h"
#include "kit/door.h"
#include "platform/files.h"

namespace ak {

// Where a run-time error happened: the "line" of the error report and of PLIGHT.ERR. Every
// routine arms its own code on entry (Game::Arm); a routine called from another keeps the
// caller's code unless it arms its own.
enum GameLocation : int16_t {
  kLocStartup = 1000,
  kLocSignOn = 1100,
  kLocFindPlayer = 1200,
  kLocChooseAlias = 1300,
  kLocNewPlayer = 1400,
  kLocAppendPlayer = 1450,
  kLocConfig = 1500,
  kLocMainMenu = 1600,
  kLocTimeLeft = 1700,
  kLocInstructions = 1800,
  kLocListTopTen = 1900,
  kLocQuit = 2000,
  kLocSavePlayer = 2050,
  kLocRecruit = 2100,
  kLocPayPolice = 2200,
  kLocWeaponShop = 2300,
  kLocProtectionShop = 2400,
  kLocFight = 2500,
  kLocHospital = 2600,
  kLocRobStore = 2700,
  kLocNextLevel = 2800,
  kLocStatus = 2900,
  kLocBoss = 3000,
  kLocWinGame = 3100,
  kLocLastWinner = 3200,
  kLocBar = 3300,
  kLocBlackjack = 3400,
  kLocVinny = 3500,
  kLocWall = 3600,
};

// The settings of ShowMessage that a call changes; the ones left empty keep the value the
// last call gave them. Written in the order the game's calls name them:
//   ShowMessage("Welcome", {.color = 7, .row = 4, .column = 9, .centred = 0, .codes = 0});
struct MessageSet {
  std::optional<int16_t> color{};
  std::optional<int16_t> background{};
  std::optional<int16_t> row{};
  std::optional<int16_t> column{};
  std::optional<int16_t> centred{};
  std::optional<int16_t> codes{};
};

class Game {
 public:
  explicit Game(Door& door);

  Door& door;
  CallerState& cs() { return door.cs(); }
  Files& files() { return door.platform().files; }

  // ---- module state ----
  PlayerRecord player;
  GameConfig config;            // the daily limits last read from asphalt.cfg
  int32_t PlayerRecordNumber = 0;  // the player's record in player.dat, from 1
  int32_t PlayerCount = 0;         // records in player.dat at the last search
  std::string PlayerFound = "N";
  std::string GameWon = "N";
  // Seed for the random numbers instead of the time of day (reproducible runs).
  std::optional<uint32_t> SeedOverride;

  // ShowMessage settings; they persist between calls.
  std::string MessageText;
  int16_t MessageColor = 7;
  int16_t MessageBackground = 0;
  int16_t MessageRow = 1;
  int16_t MessageColumn = 1;
  int16_t MessageCentred = 0;
  int16_t MessageCodes = 0;

  // ---- start-up and sign-on ----
  // The whole run: names the program, opens the door, signs the caller on and runs the menu.
  // Ends only by throwing ProgramExit. `args` is the command tail.
  [[noreturn]] void GameStartup(const std::string& args);
  // The game's run-time error trap: reports the error at the armed location and ends.
  [[noreturn]] void GameErrorTrap(int errorNumber, const std::string& detail = "");
  void Arm(int16_t location) { ErrorLocation = location; }
  int16_t ErrorLocation = 0;

  [[noreturn]] void SignOn();
  void ChooseAlias();
  // Sets up a new player after the alias is chosen and appends the record.
  void NewPlayerSetup();
  // The same player is in a call on another node: one line, Enter, back to the BBS with
  // nothing of the game written.
  [[noreturn]] void RefuseSecondCall();
  // The closing screen for a caller who does not play: nothing is saved.
  [[noreturn]] void LeaveWithoutPlaying();

  // ---- player file and tables ----
  void FindPlayer(const std::string& userName);
  void DailyReset();
  // Reads the daily limits into `config`, logging each one it could not take as written.
  void ReadConfig();
  void InitPlayerRecord();
  void ApplyDailyLimits();
  // Writes the in-memory record at PlayerRecordNumber.
  void SavePlayer();
  // Records in player.dat now (other nodes may have added some since the search).
  int32_t PlayersOnFile();

  // ---- messages and the menu ----
  void ShowMessage();
  void ShowMessage(std::string_view text, const MessageSet& set);
  // ShowFile with the game's usual ClearFirst 1.
  void ShowScreen(const std::string& name, int16_t pauseAfter = 0);
  // One key: InputField for a single character, not echoed, returning at once; the answer
  // in upper case.
  std::string ReadKey(int16_t row, int16_t col, int16_t fg = 15, int16_t bg = 0);
  [[noreturn]] void MainMenu();
  // Runs the activity of a menu key; false when the key is not one of the menu's.
  bool Dispatch(char key);

  // ---- time, instructions and leaving ----
  void ShowTimeLeft();
  void ShowInstructions();
  void ListTopTen();
  [[noreturn]] void QuitGame();

  // ---- gang (game/gang.cpp) ----
  void RecruitMembers();
  void PayPolice();
  // ---- shops (game/shops.cpp) ----
  void WeaponShop();
  void ProtectionShop();
  // ---- fights (game/fight.cpp) ----
  void FightPunks();
  // ---- hospital and robbery (game/hospital.cpp) ----
  void VisitHospital();
  void RobStore();
  // ---- levels (game/levels.cpp) ----
  void TryNextLevel();
  void ShowStatus();
  // ---- the Boss (game/boss.cpp) ----
  void VisitBoss();
  void WinGame();
  void ShowLastWinner();
  // ---- the bar (game/bar.cpp) ----
  void VisitBar();
  void PlayBlackjack();
  void TalkToVinny();
  // ---- the wall (game/wall.cpp) ----
  void VisitWall();

  // Working state of the activities goes below, grouped by routine.

  // ---- shops, status and levels (game/shops.cpp, game/levels.cpp) ----
  // A carried item's name the way its fixed-width record field holds it (blank-padded to
  // `width`), without leading blanks.
  static std::string CarriedName(std::string_view name, size_t width);
  // The player's Level for the level tables; a damaged record with a level outside 1..10
  // is a run-time error (Subscript out of range) instead of a read past a table.
  int16_t CheckedLevel() const;

  // ---- the bar (game/bar.cpp) ----
  // Set by PlayBlackjack and TalkToVinny when they send the player past the bar straight to
  // the main menu (the dealer closed, Vinny will not talk).
  bool LeaveBarForMenu = false;

 private:
  // player.dat from the search until the menu is first shown.
  RecordFile playerFile_;
  // This player's lock for the length of the call.
  KeyLock callLock_;
  void OpenPlayerFile();
  void SeedRandom();
};

// Today's date as LastDate holds it: MM-DD-YYYY.
std::string TodayString(Clock& clock);

}  // namespace ak
