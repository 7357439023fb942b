// The caller's name on every way out of the top ten, through the asphalt program: the drop
// file goes back with the name the BBS wrote, never the player's alias.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfiles/fake_bbs_test.h"
#include "game/call_process_test.h"

namespace ak {
namespace {

TEST(CallerNameCall, AHangUpAtTheTopTenWritesTheDropFileBackWithTheBbsName) {
  struct Case {
    const char* what;
    std::vector<testing::DialogStep> tail;  // after the sign-up; the caller then hangs up
  };
  const Case cases[] = {
      {"at the question after Q",
       {{"hoice:", "q"}, {"Would you like to see the Top Ten List?", ""}}},
      {"at the listing of L", {{"hoice:", "l"}, {"to Continue", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir game;
    const std::string sent = ReadFixture("DOOR.SYS");
    const std::string path = game.dir.Write("node1/DOOR.SYS", sent);
    std::vector<testing::DialogStep> steps = StrangerSignsUp();
    steps.insert(steps.end(), c.tail.begin(), c.tail.end());
    testing::ChildResult r = game.Run({path, "/STDIO"}, steps);
    ASSERT_EQ(r.waiting_for, "") << r.out << r.err;
    EXPECT_EQ(r.exit_status, 0);
    const std::string written = game.dir.Read("node1/DOOR.SYS");
    EXPECT_TRUE(written == WithLines(sent, {{18, "1800"}, {19, "30"}}) ||
                written == WithLines(sent, {{18, "1740"}, {19, "29"}}))
        << written;
  }
}

}  // namespace
}  // namespace ak
