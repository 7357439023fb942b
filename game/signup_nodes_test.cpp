// Two nodes, one BBS user, neither signed up yet: the first call holds the player from its
// search on, so the second is sent back to the BBS, and the first signs up alone and keeps the
// record it appended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/child_process.h"
#include "testing/door_call.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return s;
}

TEST(SignUpOnTwoNodes, TheSecondCallIsSentBackAndTheFirstSignsUpAlone) {
  const std::string program = testing::ProgramBesideTest("asphalt");
  ASSERT_TRUE(std::filesystem::exists(program)) << program << ": build asphalt_program";
  testing::TempDir dir;
  testing::CopyShippedData(dir.path());
  std::ifstream fixture(testing::SourceDir() + "/dropfiles/testdata/DOOR.SYS", std::ios::binary);
  std::ostringstream drop;
  drop << fixture.rdbuf();

  auto start = [&](const std::string& node) {
    testing::DoorLaunch launch;
    launch.argv = {program, dir.Write(node + "/DOOR.SYS", drop.str()), "/STDIO"};
    launch.cwd = dir.path();
    launch.streams = testing::DoorLaunch::Streams::kSocket;
    return testing::StartDoor(launch);
  };
  testing::DoorCall one = start("node1");
  testing::DoorCall two = start("node2");
  testing::ScriptedCaller first(one.caller_fd, false);
  testing::ScriptedCaller second(two.caller_fd, false);

  // Node 1: no record for JOHN DOE yet; the caller stops at the alias question.
  ASSERT_TRUE(first.WaitFor("\x1b[6n")) << first.received();
  first.Type("\x1b[12;1R");
  ASSERT_TRUE(first.WaitFor("to Continue"));
  first.Type("\r");
  ASSERT_TRUE(first.WaitFor("Would you like to play?"));
  first.Type("y");
  ASSERT_TRUE(first.WaitFor("Which Alias would you like to use? "));

  // Node 2, the same user meanwhile, plays nothing and writes nothing of the game.
  ASSERT_TRUE(second.WaitFor("\x1b[6n")) << second.received();
  second.Type("\x1b[12;1R");
  ASSERT_TRUE(second.WaitFor("to Continue"));
  second.Type("\r");
  ASSERT_TRUE(second.WaitFor("You're already playing on another node!")) << second.received();
  ASSERT_TRUE(second.WaitFor("to Continue"));
  second.Type("\r");
  second.ReadToEnd(5000);
  EXPECT_EQ(testing::WaitForDoor(two.pid, 20000), 0);
  EXPECT_EQ(dir.Read("player.dat"), "");

  // Node 1 goes on: Razor is appended as record 1, recruits one member and quits.
  first.Type("Razor\r");
  testing::CallOutcome out = testing::PlayCall(first, {.alias = "Razor", .menuKeys = {"r"}});
  EXPECT_EQ(out.failure, "") << first.received();
  first.ReadToEnd(5000);
  EXPECT_EQ(testing::WaitForDoor(one.pid, 20000), 0);
  EXPECT_FALSE(dir.Exists("PLIGHT.ERR")) << dir.Read("PLIGHT.ERR");

  const std::string dat = dir.Read("player.dat");
  ASSERT_EQ(dat.size(), 150u);
  EXPECT_EQ(dat.substr(0, 30), "JOHN DOE" + std::string(22, ' '));
  EXPECT_EQ(dat.substr(30, 20), "Razor" + std::string(15, ' '));
  EXPECT_EQ(dat.substr(76, 4), Bytes({0, 0, 0, 0}));  // Money: 1000 paid for the member
  EXPECT_EQ(dat.substr(84, 2), Bytes({1, 0}));        // GangMembers
}

}  // namespace
}  // namespace ak
