// asphsim: reading the caller's screen, the command line, and whole runs of the program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_dir.h"
#include "tools/asphsim/simulation.h"
#include "tools/asphsim/strategy.h"

namespace ak::sim {
namespace {

using testing::ChildResult;
using testing::TempDir;

// What the door sends for a positioned message: place, colour, text, line end.
TEST(ScreenReading, TextAtTheLastPlaceTheCursorWasPutThere) {
  // Each figure is placed with a row;col f sequence, coloured, then ended with CR LF. Row 6,
  // column 27 is printed twice.
  const std::string screen =
      "\x1b[6;27f\x1b[0m\x1b[1;34;40m48211\r\n"
      "\x1b[11;28f\x1b[1;34;40m777\r\n"
      "\x1b[6;27f\x1b[1;34;40m50000\r\n"  // printed again: the last one counts
      "\x1b[14;51f\x1b[1;36;40mTire Iron   \x1b[15;52fStudded\r\n"
      "\x1b[16;269f9\r\n";
  EXPECT_EQ(TextAt(screen, 6, 27), "50000");
  EXPECT_EQ(TextAt(screen, 11, 28), "777");
  // The text runs until the next cursor move, trailing spaces included.
  EXPECT_EQ(TextAt(screen, 14, 51), "Tire Iron   ");  // a new place ends the text
  EXPECT_EQ(TextAt(screen, 15, 52), "Studded");
  EXPECT_EQ(TextAt(screen, 16, 26), std::nullopt);  // 16;269 is another place
  EXPECT_EQ(TextAt(screen, 1, 1), std::nullopt);

  // The H form of the cursor move counts too; the last one wins.
  CursorPlace p = LastCursorPlace(screen + "\x1b[0m\x1b[19;47H\x1b[1;37;44m");
  EXPECT_EQ(p.row, 19);
  EXPECT_EQ(p.col, 47);
  // Clearing the screen and setting colours are no cursor moves, so there is no place and end is
  // npos.
  EXPECT_EQ(LastCursorPlace("no place \x1b[2J\x1b[1;31m").end, std::string::npos);

  // Colour sequences are removed and the text between them is joined.
  EXPECT_EQ(VisibleText("\x1b[1;31mYou need \x1b[1;37m$\x1b[0m12 more"), "You need $12 more");
  // A minus sign directly before the digits makes the number negative, and the fallback -1 comes
  // back when there are no digits, even for an empty string.
  const std::pair<const char*, int64_t> numbers[] = {
      {"You need $9000 to go", 9000}, {"41%", 41}, {"Health -5%", -5}, {"none", -1}, {"", -1}};
  for (auto [text, n] : numbers) EXPECT_EQ(FirstNumber(text, -1), n) << text;
}

// A player at the door: what it types for what the door has sent. Positions and texts are
// those the game prints; the player reads them, as a caller reads the screen.
class Player {
 public:
  // The caller is opened and its call started before any screen is sent, as the door would do.
  explicit Player(StrategyKind kind) : caller_(kind, "Tester") {
    caller_.Open();
    caller_.StartCall();
  }
  // Everything the player types after `screen`, up to and including Enter or one key.
  std::string After(const std::string& screen) {
    caller_.Send(screen);
    std::string typed;
    // Reads until ReadChar gives a negative value, which means the player has nothing more to type
    // for what it was sent.
    for (int c; (c = caller_.ReadChar()) >= 0;) typed += static_cast<char>(c);
    return typed;
  }
  StrategyCaller caller_;
};

// The main menu as the door draws it, ending with the cursor at row 19, column 47.
const std::string kMenu = "\x1b[19;32f\x1b[1;30;40mEnter-Choice:[ ]\r\n\x1b[19;47f\x1b[1;37;44m";
const std::string kEnter = "\x1b[23;1f\x1b[0m\x1b[K\x1b[23;27f Press <ENTER> to Continue \x1b[12;9f";

// A stat screen with every figure at its fixed place. Only health (10;27, with a percent sign) and
// money (11;28) vary; the others are constant.
std::string Status(int health, int money) {
  std::string s = "[stat screen]";
  const std::tuple<int, int, std::string> figures[] = {
      {6, 27, "5000"}, {7, 28, "0"}, {8, 27, "20"}, {9, 27, "3"}, {10, 27, std::to_string(health) + "%"},
      {11, 28, std::to_string(money)}, {12, 27, "3"}, {13, 27, "1"}, {14, 27, "2"}, {15, 27, "3"},
      {14, 51, "Nothing"}, {15, 52, "Nothing"}};
  for (const auto& [row, col, text] : figures) {
    s += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f\x1b[1;34;40m" + text + "\r\n";
  }
  return s + kEnter;
}

// The level screen gives the points needed at 8;9 and the money needed at 9;9, with colour changes
// between words.
const std::string kLevelNeeds =
    "[level screen]\x1b[8;9f\x1b[1;37;40mYou need \x1b[1;34;40m5000 points to go\r\n"
    "\x1b[9;9fYou need $9000 to go to the Next Level!\r\n" + kEnter;

// The player's health at 5;21, the opponent's 100% at 6;23, then the fight prompt with the cursor
// at 12;51.
std::string Encounter(int health) {
  return "[fight screen]\x1b[5;21f\x1b[1;36;40m" + std::to_string(health) +
         "%\x1b[6;23f100%\x1b[12;9f[F]ight Him / [H]ospital / [C]hicken Out\x1b[12;51f";
}

TEST(StrategyPlayers, WhatEachTypesForWhatItReads) {
  for (StrategyKind kind : kAllStrategies) {
    SCOPED_TRACE(StrategyName(kind));
    // Every strategy but reckless behaves carefully here, the gambler included.
    const bool careful = kind != StrategyKind::kReckless;
    Player p(kind);
    // Clear screen plus a cursor-position request; the player answers with a position report, as a
    // terminal would.
    EXPECT_EQ(p.After("\x1b[2J\x1b[6n"), "\x1b[12;1R");  // the terminal's answer
    EXPECT_EQ(p.After(kMenu), "C");                      // first a look at the figures
    EXPECT_EQ(p.After(Status(30, 500)), "\r");
    EXPECT_EQ(p.After(kMenu), "T");                      // what the next level takes
    EXPECT_EQ(p.After(kLevelNeeds), "\r");
    EXPECT_EQ(p.After(kMenu), "C");                      // the figures again after every activity
    EXPECT_EQ(p.After(Status(30, 500)), "\r");
    // Hurt: the careful ones heal, the reckless one goes to see the Boss (it has a gang).
    EXPECT_EQ(p.After(kMenu), careful ? "H" : "V");
    EXPECT_EQ(p.After(Encounter(30)), careful ? "H" : "F");
    EXPECT_EQ(p.After(Encounter(30)), careful ? "C" : "F");  // healed once; still hurt: away
    EXPECT_EQ(p.After(Encounter(80)), "F");
    // At 41% health the careful ones run and the reckless one attacks; at 90% all of them attack.
    EXPECT_EQ(p.After("\x1b[5;21f41%\x1b[16;20f[A]ttack  /  [R]un For your Life\x1b[16;56f"),
              careful ? "R" : "A");
    EXPECT_EQ(p.After("\x1b[5;21f90%\x1b[16;56f"), "A");
  }
}

TEST(StrategyPlayers, TheBossByHalvingAndTheGamblersTable) {
  Player p(StrategyKind::kGambler);
  // The Boss's number is found by halving: 10, "Lower" gives 5, then "Higher" gives 7, halfway
  // between 5 and 10 rounded down.
  EXPECT_EQ(p.After("[gangplay screen]\x1b[6;16fTester\r\n\x1b[11;16f"), "10\r");
  EXPECT_EQ(p.After("\x1b[11;29f<- The number is \x1b[1;37;40mLower\x1b[1;34;40m than that!\r\n\x1b[13;16f"), "5\r");
  EXPECT_EQ(p.After("\x1b[13;29f<- The number is Higher than that!\r\n\x1b[15;16f"), "7\r");

  // With 1000 shown at 11;28 it bets 250.
  EXPECT_EQ(p.After("[black1 screen]\x1b[11;28f\x1b[1;37;40m1000\r\n\x1b[13;20f3\r\n\x1b[9;43f"), "250\r");
  // The bet prompt again with nothing else means the bet was refused, and 0 leaves the table.
  EXPECT_EQ(p.After("\x1b[9;43f"), "0\r");  // asked again after a refused bet: leaves
  // The hand's total at 16;69 decides it: hit on 12, stand on 17.
  EXPECT_EQ(p.After("\x1b[16;69f12\r\n\x1b[4;57f[H]it / [S]tand\x1b[4;72f"), "H");
  EXPECT_EQ(p.After("\x1b[13;27f5\r\n\x1b[16;69f17\r\n\x1b[4;57f[H]it / [S]tand\x1b[4;72f"), "S");
  // A prompt it cannot read gets no answer (the door's keyboard timeout then ends the call).
  EXPECT_EQ(p.After("\x1b[3;3fWhat now?"), "");
  // The prompt it could not read is counted once.
  EXPECT_EQ(p.caller_.unread_prompts(), 1);
}

TEST(SimOptions, TheCommandLine) {
  SimOptions o;
  ASSERT_EQ(ParseSimOptions({"--players", "7", "--days=12", "--seed", "4294967295", "--strategy",
                             "gambler", "--strategy", "careful", "--svg", "out.svg", "--fights",
                             "5", "--talks=0", "--jobs", "1"},
                            o),
            "");
  EXPECT_EQ(o.players, 7);
  EXPECT_EQ(o.days, 12);
  EXPECT_EQ(o.seed, 4294967295u);
  // Careful comes before gambler even though they were given the other way round.
  EXPECT_EQ(o.strategies, (std::vector<StrategyKind>{StrategyKind::kCareful, StrategyKind::kGambler}));
  EXPECT_EQ(o.svg, "out.svg");
  EXPECT_EQ(o.limits[0], 5);
  // A limit not given stays nullopt, so it is left to the configuration file or the default; index
  // 0 is fights and index 4 is talks.
  EXPECT_EQ(o.limits[1], std::nullopt);
  EXPECT_EQ(o.limits[4], 0);
  EXPECT_EQ(o.jobs, 1);

  // Each bad command line yields exactly this message and no more.
  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--players", "0"}, "--players: 0 is not a whole number from 1 to 99999"},
      {{"--days"}, "--days needs a value"},
      {{"--strategy", "timid"}, "--strategy: no strategy called timid (careful, reckless, gambler, all)"},
      {{"--seed", "-1"}, "--seed: -1 is not a whole number from 0 to 4294967295"},
      {{"--fights", "x"}, "--fights: x is not a whole number from 0 to 32767"},
      {{"--colour", "red"}, "unknown option: --colour"},
      {{"players"}, "unexpected argument: players"},
  };
  for (const auto& [args, error] : bad) {
    SimOptions x;
    EXPECT_EQ(ParseSimOptions(args, x), error);
  }
}

class AsphsimProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    // The program must already be built beside the test binary; without it every case here stops
    // at once.
    ASSERT_EQ(stat(Program().c_str(), &st), 0) << Program() << " is missing: build asphsim_program";
    // A game directory of the shipped data, with a game in progress that must stay as it is.
    for (const auto& e : std::filesystem::directory_iterator(ak::testing::SourceDir() + "/data")) {
      std::filesystem::copy_file(e.path(), game_ / e.path().filename().string());
    }
    // A player file and a last winner make the directory look like a game in progress; later
    // checks prove they were not touched.
    game_.Write("player.dat", std::string(150, 'x'));
    game_.Write("lastwin.dat", "\"Viper               \"\r\n");
  }
  static std::string Program() { return ak::testing::ProgramBesideTest("asphsim"); }
  ChildResult Run(std::vector<std::string> args) {
    ak::testing::ChildOptions options;
    options.args = {"--game", game_.path()};
    options.args.insert(options.args.end(), args.begin(), args.end());
    // Whole simulated runs can take minutes, so the timeout is 240 s.
    options.timeout_ms = 240000;
    // The program runs with work_ as its working directory and empty standard input.
    return ak::testing::RunWithPipes(Program(), work_.path(), "", options);
  }
  // The figures: everything but the lines of timings.
  static std::string Figures(const std::string& report) {
    // Lines starting with "Time" hold wall-clock figures that differ between runs, so they are
    // dropped before comparing.
    std::istringstream in(report);
    std::string out;
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("Time")) out += line + "\n";
    }
    return out;
  }
  TempDir game_, work_;
};

TEST_F(AsphsimProgram, TheSameSeedGivesTheSameFiguresWhateverTheThreads) {
  const std::vector<std::string> run = {"--players", "4", "--days", "8", "--seed", "7"};
  ChildResult first = Run(run);
  ASSERT_EQ(first.exit_status, 0) << first.err;
  std::vector<std::string> oneThread = run;
  oneThread.insert(oneThread.end(), {"--jobs", "1"});
  ChildResult second = Run(oneThread);
  ASSERT_EQ(second.exit_status, 0) << second.err;
  // One thread and the default threading must give the same figures, so the results cannot depend
  // on scheduling.
  EXPECT_EQ(Figures(second.out), Figures(first.out));
  EXPECT_NE(first.out.find("\nTime careful: "), std::string::npos) << first.out;

  for (const char* strategy : {"careful", "reckless", "gambler"}) {
    EXPECT_NE(first.out.find(std::string("\nStrategy ") + strategy + "\n"), std::string::npos);
  }
  EXPECT_NE(first.out.find("  Days to win: "), std::string::npos);
  EXPECT_NE(first.out.find("  Deaths: "), std::string::npos);
  // These are the shipped limits, since neither --config nor a limit option was given.
  EXPECT_NE(first.out.find("Daily limits: 20 fights, 3 robberies, 3 Boss visits"), std::string::npos);
  // Every player understood every screen, and every call ended with the game's goodbye.
  EXPECT_EQ(first.out.find("Warning"), std::string::npos) << first.out;
  // The players played in a copy: the game directory is as it was, and nothing is left over.
  EXPECT_EQ(game_.Read("player.dat"), std::string(150, 'x'));
  // No game file was created in the game directory itself.
  EXPECT_FALSE(game_.Exists("asphalt.BUL"));
  // work_ is the working directory, so an empty one means nothing was left behind there.
  EXPECT_TRUE(std::filesystem::is_empty(work_.path()));

  // A different seed must change the figures, or the seed would not be used at all.
  ChildResult other = Run({"--players", "4", "--days", "8", "--seed", "8"});
  EXPECT_NE(Figures(other.out), Figures(first.out));
}

TEST_F(AsphsimProgram, TheLimitsComeFromTheConfigurationOrTheCommandLine) {
  // Nine lines like the installer writes; the last five are the limits 7, 1, 2, 0, 5. --robberies
  // 4 then overrides the 1.
  work_.Write("limits.cfg", "x\r\nBBS\r\nA\r\nB\r\n7\r\n1\r\n2\r\n0\r\n5\r\n");
  ChildResult r = Run({"--players", "2", "--days", "2", "--strategy", "reckless", "--config",
                       work_ / "limits.cfg", "--robberies", "4"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("Daily limits: 7 fights, 4 robberies, 2 Boss visits, 0 blackjack hands, "
                       "5 talks with Vinny\n"),
            std::string::npos)
      << r.out;
  // With one strategy chosen, no other strategy is reported.
  EXPECT_EQ(r.out.find("Strategy careful"), std::string::npos);
}

TEST_F(AsphsimProgram, TheChartIsSvgWithANamedSeriesPerStrategy) {
  ChildResult r = Run({"--players", "3", "--days", "30", "--svg", work_ / "chart.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  ASSERT_TRUE(work_.Exists("chart.svg"));

  ak::testing::ChildOptions lint;
  lint.args = {"--noout", work_ / "chart.svg"};
  ChildResult parsed = ak::testing::RunWithPipes("/usr/bin/xmllint", work_.path(), "", lint);
  // Requires the validator at this fixed path.
  EXPECT_EQ(parsed.exit_status, 0) << "`make test` installs xmllint (libxml2-utils)\n" << parsed.err;
  for (const char* strategy : {"careful", "reckless", "gambler"}) {
    for (const char* series : {"wins-", "points-"}) {
      // Each id must appear on exactly one element.
      lint.args = {"--xpath", std::string("count(//*[@id='") + series + strategy + "'])",
                   work_ / "chart.svg"};
      ChildResult n = ak::testing::RunWithPipes("/usr/bin/xmllint", work_.path(), "", lint);
      EXPECT_EQ(n.out, "1\n") << series << strategy << n.err;
    }
  }
  // The median points line has a point for every day.
  std::string svg = work_.Read("chart.svg");
  size_t line = svg.find("id=\"points-careful\"");
  ASSERT_NE(line, std::string::npos);
  // The + 8 skips past the opening `points="`.
  size_t from = svg.find("points=\"", line) + 8;
  std::string points = svg.substr(from, svg.find('"', from) - from);
  // Each day adds one "x,y" pair, so 30 days give exactly 30 commas.
  EXPECT_EQ(std::count(points.begin(), points.end(), ','), 30) << points;
}

TEST_F(AsphsimProgram, HelpAndMistakes) {
  ChildResult help = Run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("Usage: asphsim [options]"), std::string::npos);
  for (const char* option : {"--players P", "--days D", "--seed S", "--strategy NAME", "--svg FILE",
                             "--config FILE"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }

  ChildResult version = Run({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "asphsim (Asphalt Kings) 1.2\n");

  ChildResult bad = Run({"--players", "many"});
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_EQ(bad.err, "asphsim: --players: many is not a whole number from 1 to 99999\n"
                     "(asphsim --help tells the options)\n");

  // Run without the fixture's --game, pointing at a directory that does not exist.
  ak::testing::ChildOptions nowhere;
  nowhere.args = {"--game", work_ / "nothing-here", "--days", "1"};
  ChildResult missing = ak::testing::RunWithPipes(Program(), work_.path(), "", nowhere);
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_NE(missing.err.find("is no game directory (no weapons.dat)"), std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace ak::sim
