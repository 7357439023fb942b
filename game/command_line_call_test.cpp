// The command line as a BBS writes it, through the asphalt program: which caller the door
// serves and which drop file it writes back.
#include <gtest/gtest.h>

#include <string>

#include "dropfiles/fake_bbs_test.h"
#include "game/call_process_test.h"

namespace ak {
namespace {

// The DOOR.SYS fixture (30 minutes left) as the door writes it back after a call that took
// less than a minute, or one in which the minute turned over.
bool WrittenBackWithTimeLeft(const std::string& written, const std::string& sent) {
  return written == WithLines(sent, {{18, "1800"}, {19, "30"}}) ||
         written == WithLines(sent, {{18, "1740"}, {19, "29"}});
}

TEST(CommandLineCall, APathThroughALocalDirectoryStillServesTheRemoteCaller) {
  GameDir game;
  const std::string sent = ReadFixture("DOOR.SYS");
  const std::string path = game.dir.Write("localnode/DOOR.SYS", sent);
  testing::ChildResult r = game.Run({path, "/STDIO"}, StrangerDeclines());
  ASSERT_EQ(r.waiting_for, "") << r.out << r.err;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find("JOHN DOE"), std::string::npos) << "greeted by the drop file's name";
  EXPECT_EQ(r.out.find("SysOp"), std::string::npos);
  EXPECT_TRUE(WrittenBackWithTimeLeft(game.dir.Read("localnode/DOOR.SYS"), sent))
      << game.dir.Read("localnode/DOOR.SYS");
}

// A node directory holding this call's door.sys beside a stale DOOR.SYS of an earlier call;
// a game directory holding this node's fresh.cfg beside a FRESH.CFG naming the stale file.
TEST(CommandLineCall, TheNamedFileIsOpenedByItsExactNameBeforeAnyOtherCase) {
  const std::string stale = ReadFixture("DOOR.SYS");
  const std::string fresh = WithLines(stale, {{10, "JANE ROE"}});
  GameDir game;
  const std::string d = game.dir.path();
  game.dir.Write("fresh.cfg", d + "/fresh/DOOR.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n");
  game.dir.Write("FRESH.CFG", d + "/node1/DOOR.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n");
  struct Case {
    std::string named;
    std::string fresh_file;
  };
  const Case cases[] = {{d + "/node1/door.sys", "node1/door.sys"},
                        {d + "/fresh.cfg", "fresh/DOOR.SYS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    game.dir.Write(c.fresh_file, fresh);
    game.dir.Write("node1/DOOR.SYS", stale);
    testing::ChildResult r = game.Run({c.named, "/STDIO"}, StrangerDeclines());
    ASSERT_EQ(r.waiting_for, "") << r.out << r.err;
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.out.find("JANE ROE"), std::string::npos);
    EXPECT_EQ(r.out.find("JOHN DOE"), std::string::npos);
    EXPECT_TRUE(WrittenBackWithTimeLeft(game.dir.Read(c.fresh_file), fresh));
    EXPECT_EQ(game.dir.Read("node1/DOOR.SYS"), stale) << "the other caller's file untouched";
  }
}

}  // namespace
}  // namespace ak
