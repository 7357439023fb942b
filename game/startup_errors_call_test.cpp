// A start-up that cannot serve the caller, through the asphalt program with no screen for
// the sysop (the caller on standard input and output): the reason goes to standard error
// and PLIGHT.ERR, naming the file, and the exit status tells the BBS.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dropfiles/fake_bbs_test.h"
#include "dropfiles/records.h"
#include "game/call_process_test.h"

namespace ak {
namespace {

TEST(StartupErrorsCall, EachSaysWhatFailedAndEndsWithTheFailureStatus) {
  GameDir game;
  const std::string d = game.dir.path();
  game.dir.Write("exitinfo.cfg", "/bbs/node1/EXITINFO.BBS\r\nB\r\nS\r\nL\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;     // standard error, whole
    std::string logged;  // the start of the PLIGHT.ERR line and what follows the time
  };
  const Case cases[] = {
      {{d + "/node9/DOOR.SYS", "/STDIO"},
       "asphalt: File not found (error 53, line 30): " + d + "/node9/DOOR.SYS: file not found\n",
       "Porchlight: ERROR #  53  in Line 30  ON |(" + d + "/node9/DOOR.SYS: file not found)"},
      {{d + "/nothere.cfg", "/STDIO"},
       "asphalt: File not found (error 53, line 0): " + d + "/nothere.cfg: file not found\n",
       "Porchlight: ERROR #  53  in Line 0  ON |(" + d + "/nothere.cfg: file not found)"},
      {{d + "/exitinfo.cfg", "/STDIO"},
       "asphalt: Configuration error! /BBS/NODE1/EXITINFO.BBS: not a drop file this door "
       "reads\n",
       "Porchlight: Configuration error! /BBS/NODE1/EXITINFO.BBS: not a drop file this door "
       "reads ON |"},
      {{}, "asphalt: No Configuration file has been specified!\n",
       "Porchlight: No Configuration file has been specified! ON |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    game.dir.Write("PLIGHT.ERR", "");
    testing::ChildResult r = game.Run(c.args, {});
    EXPECT_EQ(r.exit_status, kExitCannotServe);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << "nothing reaches the caller";
    const std::string log = game.dir.Read("PLIGHT.ERR");
    const std::string head = c.logged.substr(0, c.logged.find('|'));
    const std::string tail = c.logged.substr(c.logged.find('|') + 1);
    EXPECT_EQ(log.rfind(head, 0), 0u) << log;
    // MM-DD-YYYY AT HH:MM:SS, then the reason and the line end
    EXPECT_EQ(log.substr(head.size() + 22), (tail.empty() ? "" : " " + tail) + "\r\n") << log;
  }
}

// Once the call runs, an error still names what failed, but the exit status stays 0.
TEST(StartupErrorsCall, AnErrorDuringTheCallNamesTheFileAndExitsWithZero) {
  GameDir game;
  std::filesystem::remove(game.dir / "punks.dat");
  const std::string path = game.dir.Write("node1/DOOR.SYS", ReadFixture("DOOR.SYS"));
  std::vector<testing::DialogStep> steps = StrangerSignsUp();
  steps.push_back({"hoice:", "f"});
  // The caller stays on the line (standard input open) until the door ends.
  const std::string never = "(the door ends before this)";
  steps.push_back({never, ""});
  testing::ChildResult r = game.Run({path, "/STDIO"}, steps);
  ASSERT_EQ(r.waiting_for, never) << r.out << r.err;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "") << "the call ran: the error log has it";
  const std::string log = game.dir.Read("PLIGHT.ERR");
  EXPECT_EQ(log.rfind("Porchlight: ERROR #  53  in Line ", 0), 0u) << log;
  const std::string tail = " (punks.dat: File not found)\r\n";
  ASSERT_GE(log.size(), tail.size()) << log;
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
}

}  // namespace
}  // namespace ak
