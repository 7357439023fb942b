// Two nodes, one BBS user: both calls search player.dat before either has signed up, so both
// sign up. Each must go on playing and saving the record it appended, not the first record
// that carries the user's name.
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

TEST(SignUpOnTwoNodes, EachCallKeepsTheRecordItAppended) {
  const std::string program = testing::ProgramBesideTest("asphalt");
  ASSERT_TRUE(std::filesystem::exists(program)) << program << ": build asphalt_program";
  testing::TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(testing::SourceDir() + "/data")) {
    std::filesystem::copy_file(e.path(), dir / e.path().filename().string());
  }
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

  // Node 2 signs up as Blade (record 1), recruits one member and quits.
  testing::CallOutcome out = testing::PlayCall(second, {.alias = "Blade", .menuKeys = {"r"}});
  EXPECT_EQ(out.failure, "") << second.received();
  second.ReadToEnd(5000);
  EXPECT_EQ(testing::WaitForDoor(two.pid, 20000), 0);

  // Node 1 goes on: Razor is appended as record 2, recruits one member and quits.
  first.Type("Razor\r");
  out = testing::PlayCall(first, {.alias = "Razor", .menuKeys = {"r"}});
  EXPECT_EQ(out.failure, "") << first.received();
  first.ReadToEnd(5000);
  EXPECT_EQ(testing::WaitForDoor(one.pid, 20000), 0);
  EXPECT_FALSE(dir.Exists("PLIGHT.ERR")) << dir.Read("PLIGHT.ERR");

  const std::string dat = dir.Read("player.dat");
  ASSERT_EQ(dat.size(), 300u);
  for (int n : {0, 1}) {
    SCOPED_TRACE(n == 0 ? "record 1" : "record 2");
    const std::string rec = dat.substr(static_cast<size_t>(n) * 150, 150);
    EXPECT_EQ(rec.substr(0, 30), "JOHN DOE" + std::string(22, ' '));
    EXPECT_EQ(rec.substr(30, 20), std::string(n == 0 ? "Blade" : "Razor") + std::string(15, ' '));
    EXPECT_EQ(rec.substr(76, 4), Bytes({0, 0, 0, 0}));  // Money: 1000 paid for the member
    EXPECT_EQ(rec.substr(84, 2), Bytes({1, 0}));        // GangMembers
  }
}

}  // namespace
}  // namespace ak
