// asphsim's run: players of each strategy call the real game once a game day, each call a
// whole run of the door (start-up, sign-on, the menu, quitting) on a fake clock with seeded
// draws, in scratch copies of a game directory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/tables.h"
#include "tools/asphsim/strategy.h"

namespace ak::sim {

struct SimOptions {
  int players = 100;  // per strategy
  int days = 60;
  uint32_t seed = 1;
  std::vector<StrategyKind> strategies{kAllStrategies.begin(), kAllStrategies.end()};
  std::string svg;     // where to write the chart; empty: none
  std::string config;  // an asphalt.cfg whose limits to use; empty: the game directory's
  std::string game;    // the game directory to copy; empty: see DefaultGameDirectory
  // Daily limits given on the command line (fights, robberies, Boss visits, blackjack hands,
  // talks with Vinny), over those of the configuration.
  std::array<std::optional<int>, 5> limits{};
  int jobs = 2;  // threads; the figures do not depend on it
  bool help = false;
  bool version = false;
  bool progress = false;  // a progress line on standard error
};

// Parses the command line (without the program's name). Returns an error text, empty when
// the options are good.
std::string ParseSimOptions(const std::vector<std::string>& args, SimOptions& out);
std::string SimHelpText();
// The current directory when it holds a game, else the installed screens and tables.
std::string DefaultGameDirectory();

// One player's figures at the end of one game day.
struct DaySample {
  int32_t points = 0;
  int32_t money = 0;
  int level = 1;
  bool died = false;    // killed that day
  bool playing = true;  // false once the player has won (and stopped calling)
};

struct PlayerRun {
  StrategyKind kind = StrategyKind::kCareful;
  int index = 0;                // 1.. within its strategy
  std::vector<DaySample> days;  // days[0] is day 1
  int wonOnDay = 0;             // 0: never won
  int unreadPrompts = 0;        // prompts the player could not read (should stay 0)
  int callsCutShort = 0;        // calls that did not end through the game's goodbye
  int callsEndedByError = 0;    // of those, calls the game ended with a run-time error
  std::string lastError;        // the first such error's line in PLIGHT.ERR
  int calls = 0;
  double seconds = 0;  // time its calls took
};

struct SimResult {
  SimOptions options;
  GameConfig limits;  // as the game read them
  std::vector<PlayerRun> players;
  double wallSeconds = 0;
};

// Runs the simulation; `progress` (may be empty) is told the player-days played and to play
// (a winner's days after the win count as played). Throws
// std::runtime_error when the game directory or configuration cannot be used.
SimResult RunSimulation(const SimOptions& options,
                        const std::function<void(long done, long total)>& progress = {});

}  // namespace ak::sim
