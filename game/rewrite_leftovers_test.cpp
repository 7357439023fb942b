// A node killed in the middle of saving (kill -9, a crash, a power cut before the rename)
// leaves the temporary of the file it was rewriting. The next call's rewrite of each file
// takes its leftovers away; a rewrite still in progress on another node keeps its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/child_process.h"
#include "testing/door_call.h"
#include "testing/rewrite.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

TEST(RewriteLeftovers, TheNextCallsRewritesRemoveThem) {
  const std::string program = testing::ProgramBesideTest("asphalt");
  ASSERT_TRUE(std::filesystem::exists(program)) << program << ": build asphalt_program";
  testing::TempDir dir;
  testing::CopyShippedData(dir.path());
  std::ifstream fixture(testing::SourceDir() + "/dropfiles/testdata/DOOR.SYS", std::ios::binary);
  std::ostringstream drop;
  drop << fixture.rdbuf();
  const std::string dropPath = dir.Write("node1/DOOR.SYS", drop.str());
  std::string score = "asphalt.BLT\r\n";
  for (int i = 0; i < 10; ++i) score += "0,NO NAME\r\n";
  dir.Write("asphalt.BUL", score);

  std::vector<testing::RewriteInProgress> killed = {
      testing::StartRewrite(dir / "node1", "DOOR.SYS"),
      testing::StartRewrite(dir.path(), "asphalt.BUL"),
      testing::StartRewrite(dir.path(), "asphalt.BLT"),
      testing::StartRewrite(dir.path(), "asphaltG.BLT"),
  };
  for (auto& w : killed) testing::KillRewrite(w);
  testing::RewriteInProgress live = testing::StartRewrite(dir.path(), "asphalt.BUL");

  testing::DoorLaunch launch;
  launch.argv = {program, dropPath, "/STDIO"};
  launch.cwd = dir.path();
  launch.streams = testing::DoorLaunch::Streams::kSocket;
  testing::DoorCall call = testing::StartDoor(launch);
  {
    testing::ScriptedCaller caller(call.caller_fd, false);
    testing::CallOutcome out = testing::PlayCall(caller, {.alias = "Razor"});
    EXPECT_EQ(out.failure, "") << caller.received();
    caller.ReadToEnd(5000);
  }
  EXPECT_EQ(testing::WaitForDoor(call.pid, 20000), 0);
  EXPECT_FALSE(dir.Exists("PLIGHT.ERR")) << dir.Read("PLIGHT.ERR");

  EXPECT_FALSE(dir.Exists("node1/" + killed[0].temporary));
  for (size_t i = 1; i < killed.size(); ++i) {
    EXPECT_FALSE(dir.Exists(killed[i].temporary)) << killed[i].temporary;
  }
  EXPECT_EQ(dir.Read(live.temporary), "half a fi") << "another node's save in progress stays";
  testing::KillRewrite(live);
  EXPECT_EQ(dir.Read("asphalt.BUL").substr(0, 13), "asphalt.BLT\r\n");
}

}  // namespace
}  // namespace ak
