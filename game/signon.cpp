// Start-up, the player search, sign-on of known and new players, and the daily reset.
#include <new>

#include "game/game.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/program_info.h"

namespace ak {

Game::Game(Door& d) : door(d) {}

std::string TodayString(Clock& clock) { return DateMMDDYYYY(clock.Now()); }

void Game::GameStartup(const std::string& args) {
  CallerState& s = cs();
  s.ProgramName = "Asphalt Kings";
  s.ProgramVersion = " v" + std::string(kProgramVersion);
  door.BaseName = "asphalt";
  s.KeyboardTimeout = 240;
  door.OpenDoor(args);

  try {
    Arm(kLocStartup);
    door.ClearScreen(0);
    door.DetectGraphics();
    if (s.AnsiMode == 0) {
      door.DisplayText(std::string_view("Sorry....You need ANSI to use this door!"), 15, 0, 0, 0,
                       5, 5, 0, 0, 0, 0);
      door.PressEnter();
      door.ClearScreen(0);
      door.ExitDoor("Y");
    }
    ShowScreen("open.ans");
    door.DisplayText(std::string_view("*}R}unning *}O}n: "), 15, 0, 0, 0, 18, 28, 0, 0, 0, 1);
    door.DisplayText(std::string_view("*}Y}our *}S}ysop: "), 15, 0, 0, 0, 19, 28, 0, 0, 0, 1);
    door.DisplayText(std::string_view(s.BbsName), 12, 0, 0, 0, 18, 40, 0, 0, 0, 0);
    door.DisplayText(std::string_view(s.SysopName), 12, 0, 0, 0, 19, 40, 0, 0, 0, 0);
    door.ClearToLineEnd(22, 1, 0);
    door.PressEnter();
    SignOn();
  } catch (const RuntimeError& e) {
    GameErrorTrap(e.number(), e.what());
  } catch (const std::bad_alloc&) {
    GameErrorTrap(7);  // Out of Memory
  }
}

void Game::GameErrorTrap(int errorNumber, const std::string& detail) {
  door.ReportFatalError(ErrorLocation, static_cast<int16_t>(errorNumber), detail);
}

void Game::SignOn() {
  CallerState& s = cs();
  Arm(kLocSignOn);
  // Held until the program ends: a second call of the same player would play the same
  // record, and whichever quit last would overwrite the other's game.
  callLock_ = KeyLock::Take(files(), kPlayerFile, PlayerLockKey(s.UserName));
  if (!callLock_.is_held()) RefuseSecondCall();
  FindPlayer(s.UserName);
  if (PlayerFound != "Y") {
    Arm(kLocSignOn);
    ShowScreen("screen.ans");
    ShowMessage("Welcome to Asphalt Kings!",
                {.color = 7, .row = 4, .column = 9, .centred = 0, .codes = 0});
    ShowMessage("~You're not a player here~ " + s.UserName,
                {.color = 15, .row = 6, .column = 9, .centred = 0, .codes = 1});
    ShowMessage("Would you like to play? [}Y}/}N}]",
                {.color = 7, .row = 8, .column = 9, .centred = 0, .codes = 1});
    door.InputField(1, 0, 0, 0, 1, "", 7, 0, 8, 39, 0);
    if (Upper(s.InputResult) != "Y") LeaveWithoutPlaying();
    // Sign-up repeats only when another node takes the alias while this caller reads the
    // instructions.
    do {
      ChooseAlias();
      NewPlayerSetup();
    } while (PlayerFound != "Y");
  }

  Arm(kLocSignOn);
  if (player.KilledToday == "Y" && player.LastDate == TodayString(door.platform().clock)) {
    door.ClearScreen(0);
    ShowMessage("}Sorry...}You have been killed today!  Try again tomorrow!",
                {.color = 9, .row = 12, .centred = 1, .codes = 1});
    door.PressEnter();
    LeaveWithoutPlaying();
  }
  door.CallerGameAlias = TrimRight(player.PlayerAlias);
  SeedRandom();
  MainMenu();
}

void Game::SeedRandom() {
  uint32_t seed = SeedOverride ? *SeedOverride
                               : static_cast<uint32_t>(door.platform().clock.SecondsOfDay());
  door.platform().random.Seed(seed);
}

namespace {
void ClearAliasRows(Door& door, bool withMessageRow) {
  door.ClearSpan(10, 9, 65, 0);
  door.ClearSpan(11, 9, 65, 0);
  if (withMessageRow) door.ClearSpan(16, 9, 65, 0);
}
}  // namespace

void Game::ChooseAlias() {
  CallerState& s = cs();
  for (;;) {
    Arm(kLocChooseAlias);
    door.InputField(20, 0, 9, 0, 0, "Which Alias would you like to use? ", 7, 0, 10, 9, 1);
    // Blanks around an alias would make "Bob " a second "Bob".
    std::string candidate = Trim(s.InputResult);
    if (candidate.find('"') != std::string::npos) {
      ShowMessage("You cannot use quotations in your Alias!",
                  {.color = 14, .row = 16, .centred = 1, .codes = 0});
      door.PressEnter();
      ClearAliasRows(door, true);
      continue;
    }
    OpenPlayerFile();
    bool taken;
    {
      RecordFile::Lock lock(playerFile_, RecordFile::Lock::kShared);
      PlayerCount = CountPlayers(playerFile_);
      taken = AliasInUse(playerFile_, PlayerCount, candidate);
    }
    if (taken) {
      ShowMessage("Sorry...That Alias is already in use here!",
                  {.color = 3, .row = 16, .centred = 1});
      door.PressEnter();
      ClearAliasRows(door, true);
      continue;
    }
    ShowMessage(candidate + " ~is the Alias you want to use? [~Y/N~]~",
                {.color = 11, .row = 11, .column = 9, .centred = 0, .codes = 1});
    door.InputField(1, 0, 9, 0, 1, "", 7, 0, 11, 67, 0);
    if (Upper(s.InputResult) != "Y") {
      ClearAliasRows(door, false);
      continue;
    }
    player.PlayerAlias = FitText(candidate, kPlayerAliasWidth);
    return;
  }
}

void Game::NewPlayerSetup() {
  Arm(kLocNewPlayer);
  ShowMessage("Hang on and we'll set up your player!  Good Luck!",
              {.color = 11, .row = 16, .centred = 1, .codes = 0});
  door.WaitSeconds(2);
  for (const char* screen :
       {"instruc1.ans", "instruc2.ans", "instruc3.ans", "instruc4.ans", "instruc5.ans"}) {
    ShowScreen(screen, 1);
  }
  Arm(kLocNewPlayer);
  InitPlayerRecord();
  if (GameWon == "Y") return;
  Arm(kLocAppendPlayer);
  OpenPlayerFile();
  // The alias test again and the append under one lock, so two nodes signing up at once can
  // neither write the same record nor take the same alias.
  const int32_t appended = SignUpPlayer(playerFile_, player);
  PlayerFound = appended != 0 ? "Y" : "N";
  if (PlayerFound != "Y") {
    ShowMessage("Sorry...That Alias is already in use here!",
                {.color = 3, .row = 16, .centred = 1});
    door.PressEnter();
    ShowScreen("screen.ans");
    return;
  }
  // The record just written is this player's. Searching by name again would find the first
  // record of this BBS user, which another node may have appended meanwhile.
  PlayerRecordNumber = appended;
  PlayerCount = appended;
}

void Game::RefuseSecondCall() {
  door.ClearScreen(0);
  ShowMessage("You're already playing on another node!",
              {.color = 12, .row = 12, .centred = 1, .codes = 0});
  door.PressEnter();
  // Nothing of the game is written; the drop file still goes back with the minutes this
  // took, as the BBS counts on it.
  door.ExitDoor("Y");
}

void Game::LeaveWithoutPlaying() {
  door.ClearScreen(0);
  ShowScreen("closeme.ans");
  door.ExitDoor("Y");
}

void Game::OpenPlayerFile() {
  if (!playerFile_.is_open()) playerFile_ = RecordFile::Open(files(), kPlayerFile);
}

void Game::FindPlayer(const std::string& userName) {
  Arm(kLocFindPlayer);
  OpenPlayerFile();
  PlayerFound = "N";
  int32_t found;
  {
    RecordFile::Lock lock(playerFile_, RecordFile::Lock::kShared);
    PlayerCount = CountPlayers(playerFile_);
    found = SearchPlayer(playerFile_, PlayerCount, userName);
    if (found != 0) player = ReadPlayer(playerFile_, found);
  }
  if (found == 0) return;
  if (player.LastDate != TodayString(door.platform().clock)) DailyReset();
  PlayerFound = "Y";
  PlayerRecordNumber = found;
}

void Game::DailyReset() {
  ReadConfig();
  ApplyDailyLimits();
  player.LastDate = TodayString(door.platform().clock);
  player.KilledToday = "N";
  player.Health = 100;
}

void Game::ReadConfig() {
  std::vector<ConfigProblem> problems;
  config = ReadGameConfig(files(), &problems);
  for (const ConfigProblem& p : problems) {
    try {
      files().Append("PLIGHT.ERR", ConfigProblemLogLine(p, door.platform().clock.Now()));
    } catch (const RuntimeError&) {
      // A log that cannot be written must not cost the caller the call.
    }
  }
}

void Game::ApplyDailyLimits() {
  player.FightsLeft = config.FightsPerDay;
  player.RobberiesLeft = config.RobberiesPerDay;
  player.BossVisitsLeft = config.BossVisitsPerDay;
  player.BlackjackHandsLeft = config.BlackjackHandsPerDay;
  player.VinnyTalksLeft = config.VinnyTalksPerDay;
}

void Game::InitPlayerRecord() {
  const CallerState& s = cs();
  ReadConfig();
  player.RealName = FitText(s.UserName, kRealNameWidth);
  player.BbsUserRecord = s.UserRecord;
  player.LastDate = TodayString(door.platform().clock);
  player.Points = 0;
  player.Money = 1000;
  player.KilledToday = "N";
  ApplyDailyLimits();
  player.PayoffTotal = 0;
  player.Health = 100;
  player.Level = 1;
  player.GangMembers = 0;
  player.WeaponName = "Nothing";
  player.WeaponNumber = 0;
  player.AttackStrength = 100;
  player.ProtectionName = "Nothing";
  player.ProtectionNumber = 0;
  player.DefensiveStrength = 100;
  player.WeaponBuyBack = 0;
  player.ProtectionBuyBack = 0;
}

int32_t Game::PlayersOnFile() {
  RecordFile f = RecordFile::Open(files(), kPlayerFile);
  return CountPlayers(f);
}

void Game::SavePlayer() {
  Arm(kLocSavePlayer);
  RecordFile f = RecordFile::Open(files(), kPlayerFile);
  WritePlayer(f, PlayerRecordNumber, player);
  f.Close();
}

}  // namespace ak
