// Whole calls on several nodes at once against one game directory: every node plays call
// after call, each on one of the lines BBS programs use (a pty with DOOR.SYS and /STDIO as
// Synchronet and ENiGMA start a door, a socket the door inherits through DOOR32.SYS as Mystic
// and Talisman do, raw telnet on the standard streams as socat gives it), and the caller
// hangs up at random moments. Afterwards every file of the game must read back
// whole, each player must be there once with exactly the payments of the calls that were
// saved, every drop file must have been written back, and no door may be left running.
//
// Small by default, so that it runs with the tests. The stress run is the same program with
// more nodes and calls:
//   AK_SOAK_NODES=32 AK_SOAK_CALLS=40 build/bin/soak_test
// AK_SOAK_SEED replays a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dropfiles/records.h"
#include "game/player.h"
#include "testing/child_process.h"
#include "testing/door_call.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using testing::DoorLaunch;

int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Lines(const std::vector<std::string>& lines, const char* end) {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

// What one node's calls left behind that the files must show.
struct NodeLog {
  std::string name;
  std::string alias;
  bool reachedMenu = false;  // a record must exist
  int surePaid = 0;          // payments of calls that got past the save
  int maybePaid = 0;         // payments of calls that hung up right after Q
  int hungUp = 0;
  int quit = 0;
  std::vector<std::string> failures;
};

class Soak {
 public:
  Soak(const std::string& game, const std::string& bin, uint32_t seed)
      : game_(game), bin_(bin), seed_(seed) {}

  void RunNode(NodeLog& log, int node, int calls) {
    std::mt19937 rng(seed_ + static_cast<uint32_t>(node) * 7919u);
    const std::string dropDir = game_ + "/../node" + std::to_string(node);
    std::filesystem::create_directories(dropDir);
    for (int call = 1; call <= calls; ++call) {
      // The three ways a BBS hands the door its caller.
      enum Line { kPty, kInheritedSocket, kSocketOnStdio };
      const Line line = static_cast<Line>(rng() % 3);
      static const char* kLineName[] = {"pty", "inherited socket", "socket on stdio"};
      testing::CallScript script;
      script.alias = log.alias;
      static const char* kMenu[] = {"p", "c", "y", "p"};
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) script.menuKeys.push_back(kMenu[rng() % 4]);
      if (rng() % 2 == 0) script.hangUpAfter = 1 + static_cast<int>(rng() % 10);
      std::string where = "call " + std::to_string(call) + " (" + kLineName[line] +
                          ", hang-up after " + std::to_string(script.hangUpAfter) + ")";

      testing::DoorLaunch launch{.cwd = game_};
      std::string drop;
      int inherited[2] = {-1, -1};
      if (line == kPty) {
        // Synchronet: DOOR.SYS with bare LF, the door on a new pty.
        std::vector<std::string> lines = doorSys_;
        lines[3] = std::to_string(node);
        lines[9] = log.name;
        lines[25] = std::to_string(node);
        drop = dropDir + "/DOOR.SYS";
        WriteFile(drop, Lines(lines, "\n"));
        launch.argv = {bin_, drop, "/STDIO"};
      } else {
        std::vector<std::string> lines = door32_;
        lines[4] = std::to_string(node);
        lines[5] = log.name;
        lines[10] = std::to_string(node);
        drop = dropDir + "/door32.sys";
        if (line == kInheritedSocket) {
          // Mystic, Talisman: the caller's telnet socket named on line 2.
          if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inherited) != 0) {
            log.failures.push_back(where + ": socketpair");
            return;
          }
          lines[0] = "2";
          lines[1] = std::to_string(inherited[1]);
          launch.argv = {bin_, drop};
          launch.streams = DoorLaunch::Streams::kNull;
          launch.inherit = {inherited[1]};
        } else {
          // socat EXEC: raw telnet on the standard streams.
          launch.argv = {bin_, drop, "/TELNET"};
          launch.streams = DoorLaunch::Streams::kSocket;
        }
        WriteFile(drop, Lines(lines, "\r\n"));
      }
      struct stat before {};
      stat(drop.c_str(), &before);
      testing::DoorCall door = testing::StartDoor(launch);
      int callerFd = door.caller_fd;
      if (line == kInheritedSocket) {
        close(inherited[1]);
        callerFd = inherited[0];
      }

      testing::CallOutcome out;
      {
        testing::ScriptedCaller caller(callerFd, line != kPty);
        out = testing::PlayCall(caller, script);
        if (!out.hungUp) caller.ReadToEnd(10000);
      }  // the line is closed here in any case
      int code = testing::WaitForDoor(door.pid, 15000);

      if (code != 0) log.failures.push_back(where + ": the door ended with " + std::to_string(code));
      if (!out.hungUp && !out.failure.empty()) log.failures.push_back(where + ": " + out.failure);
      struct stat after {};
      if (stat(drop.c_str(), &after) != 0 || after.st_ino == before.st_ino) {
        log.failures.push_back(where + ": the drop file was not written back");
      }
      if (out.reachedMenu) log.reachedMenu = true;
      if (out.hungUp) ++log.hungUp;
      if (out.quit) ++log.quit;
      if (out.quit) {
        log.surePaid += out.paid;
      } else if (out.askedToQuit) {
        log.maybePaid += out.paid;
      }
    }
  }

  void LoadDropFiles() {
    doorSys_ = SplitLines(
        ReadWhole(testing::SourceDir() + "/dropfiles/testdata/synchronet-3.22/DOOR.SYS"), 52);
    door32_ = SplitLines(
        ReadWhole(testing::SourceDir() + "/dropfiles/testdata/enigma-0.5/door32.sys"), 11);
  }

 private:
  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string game_;
  std::string bin_;
  uint32_t seed_;
  std::vector<std::string> doorSys_;
  std::vector<std::string> door32_;
};

TEST(SoakTest, WholeCallsOnSeveralNodesWithRandomHangUps) {
  signal(SIGPIPE, SIG_IGN);
  const int nodes = EnvNumber("AK_SOAK_NODES", 4);
  const int calls = EnvNumber("AK_SOAK_CALLS", 3);
  const uint32_t seed = static_cast<uint32_t>(EnvNumber(
      "AK_SOAK_SEED",
      static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count() % 1000000 + 1)));
  std::cout << "soak: " << nodes << " nodes, " << calls << " calls each, AK_SOAK_SEED=" << seed
            << std::endl;

  const std::string bin = testing::ProgramBesideTest("asphalt");
  struct stat st {};
  ASSERT_EQ(stat(bin.c_str(), &st), 0) << bin << " is missing: build asphalt_program";
  testing::TempDir dir;
  const std::string game = dir / "game";
  std::filesystem::create_directories(game);
  testing::CopyShippedData(game);

  Soak soak(game, bin, seed);
  soak.LoadDropFiles();
  std::vector<NodeLog> logs(static_cast<size_t>(nodes));
  std::vector<std::thread> threads;
  for (int n = 1; n <= nodes; ++n) {
    NodeLog& log = logs[static_cast<size_t>(n - 1)];
    char alias[16];
    snprintf(alias, sizeof alias, "Soak%03dX", n);  // no alias contains another
    log.name = "Soak Caller " + std::to_string(n);
    log.alias = alias;
    threads.emplace_back([&soak, &log, n, calls] { soak.RunNode(log, n, calls); });
  }
  for (std::thread& t : threads) t.join();

  int hungUp = 0, quit = 0;
  for (const NodeLog& log : logs) {
    for (const std::string& f : log.failures) ADD_FAILURE() << log.name << ", " << f;
    hungUp += log.hungUp;
    quit += log.quit;
  }
  std::cout << "soak: " << nodes * calls << " calls, " << hungUp << " hung up, " << quit
            << " quit" << std::endl;

  // No door left behind: every one was waited for, and no child is left.
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child process is still there";

  // The player file: whole records, each caller at most once, none torn, none lost.
  const std::string players = ReadWhole(game + "/player.dat");
  EXPECT_EQ(players.size() % kPlayerRecordSize, 0u) << "a torn record at the end";
  std::map<std::string, PlayerRecord> byName;
  for (size_t at = 0; at + kPlayerRecordSize <= players.size(); at += kPlayerRecordSize) {
    PlayerRecord r = DecodePlayerRecord(std::string_view(players).substr(at));
    SCOPED_TRACE("record " + std::to_string(at / kPlayerRecordSize + 1) + " " + r.RealName);
    EXPECT_TRUE(byName.emplace(r.RealName, r).second) << "the same caller twice";
    EXPECT_EQ(r.Money + r.PayoffTotal, 1000) << "money and payments from different saves";
    EXPECT_EQ(r.Level, 1);
    EXPECT_EQ(r.Health, 100);
    EXPECT_EQ(r.KilledToday, "N");
    EXPECT_EQ(r.WeaponName, "Nothing");
    EXPECT_EQ(r.LastDate.size(), 10u);
  }
  for (const NodeLog& log : logs) {
    SCOPED_TRACE(log.name);
    auto found = byName.find(log.name);
    if (found == byName.end()) {
      EXPECT_FALSE(log.reachedMenu) << "a player who reached the menu was lost";
      continue;
    }
    EXPECT_EQ(found->second.PlayerAlias, log.alias);
    EXPECT_GE(found->second.PayoffTotal, 10 * log.surePaid) << "a saved call was lost";
    EXPECT_LE(found->second.PayoffTotal, 10 * (log.surePaid + log.maybePaid));
  }
  EXPECT_LE(byName.size(), logs.size()) << "a record of nobody";

  // The top ten: the score file whole, both bulletins there once a player has quit.
  const std::string scores = ReadWhole(game + "/asphalt.BUL");
  if (!scores.empty()) {
    std::vector<std::string> lines = SplitLines(scores, 20);
    ASSERT_EQ(lines.size(), 11u) << scores;
    EXPECT_EQ(lines[0], "asphalt.BLT");
    for (size_t i = 1; i < lines.size(); ++i) {
      EXPECT_NE(lines[i].find(','), std::string::npos) << lines[i];
    }
    EXPECT_FALSE(ReadWhole(game + "/asphalt.BLT").empty());
    EXPECT_FALSE(ReadWhole(game + "/asphaltG.BLT").empty());
  }
  EXPECT_EQ(ReadWhole(game + "/PLIGHT.ERR"), "") << "a hang-up is not an error";
}

}  // namespace
}  // namespace ak
