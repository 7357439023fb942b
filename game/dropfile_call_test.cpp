// Drop files as today's BBS programs write them, through the asphalt program: the caller is
// served and the drop file goes back with only what the call changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfiles/fake_bbs_test.h"
#include "game/call_process_test.h"

namespace ak {
namespace {

// A drop file as its BBS wrote it, what the door must write back (for a call that took
// less than a minute and one in which the minute turned over), and the name it greets.
struct RealDropFile {
  const char* fixture;
  const char* name;                 // in the node directory
  std::vector<std::string> args;    // after the path
  const char* greeted;
  std::vector<std::pair<size_t, std::string>> back, back_minute_later;
  bool keeps_lf = false;            // DOOR32.SYS goes back with the BBS's line ends
};

std::string WithLf(const std::string& crlf) {
  std::string out;
  for (char c : crlf) {
    if (c != '\r') out += c;
  }
  return out;
}

TEST(RealDropFiles, AreReadAndWrittenBackWithOnlyWhatTheCallChanged) {
  const RealDropFile cases[] = {
      // Slash dates come back with hyphens and the seconds left follow the minutes left.
      {"synchronet-3.22/DOOR.SYS", "DOOR.SYS", {"/STDIO"}, "caller1",
       {{17, "12-13-26"}, {18, "1440"}, {19, "24"}},
       {{17, "12-13-26"}, {18, "1380"}, {19, "23"}}},
      {"synchronet-3.22/DOOR32.SYS", "DOOR32.SYS", {"/STDIO"}, "Carl Caller",
       {{9, "18"}}, {{9, "17"}}, true},
      {"enigma-0.5/DOOR.SYS", "DOOR.SYS", {"/STDIO"}, "Carl Caller",
       {{17, "12-13-26"}, {18, "15360"}, {19, "256"}},
       {{17, "12-13-26"}, {18, "15300"}, {19, "255"}}},
      {"enigma-0.5/door32.sys", "door32.sys", {}, "Carl Caller", {{9, "546"}}, {{9, "545"}}},
      // Numbers in the BBS's own signed format.
      {"enigma-0.5/DORINFO1.DEF", "DORINFO1.DEF", {"/STDIO"}, "caller1 caller1",
       {{11, " 100"}, {12, " 546"}}, {{11, " 100"}, {12, " 545"}}},
      // No real name: the alias is the caller's name; the wide user record goes back as read.
      {"mystic-1.12/door32.sys", "door32.sys", {"/STDIO"}, "Sam Spade", {{9, "60"}},
       {{9, "59"}}},
      {"wwiv-5.9/door.sys", "door.sys", {"/STDIO"}, "SAM SPADE",
       {{17, "12-13-26"}, {18, "59940"}}, {{17, "12-13-26"}, {18, "59880"}, {19, "998"}}},
  };
  for (const RealDropFile& c : cases) {
    SCOPED_TRACE(c.fixture);
    GameDir game;
    const std::string sent = ReadFixture(c.fixture);
    const std::string path = game.dir.Write(std::string("node1/") + c.name, sent);
    std::vector<std::string> args = {path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    testing::ChildResult r = game.Run(args, StrangerDeclines());
    ASSERT_EQ(r.waiting_for, "") << r.out << r.err;
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(game.dir.Read("PLIGHT.ERR"), "");
    EXPECT_NE(r.out.find(c.greeted), std::string::npos);
    const std::string written = game.dir.Read(std::string("node1/") + c.name);
    std::string now = WithLines(sent, c.back), later = WithLines(sent, c.back_minute_later);
    if (c.keeps_lf) {
      now = WithLf(now);
      later = WithLf(later);
    }
    EXPECT_TRUE(written == now || written == later) << written << "\n---\n" << now;
  }
}

// DOOR32.SYS says ANSI; the terminal keeps quiet when asked where its cursor is.
TEST(RealDropFiles, Door32SysSayingAnsiIsBelievedWhenTheProbeGoesUnanswered) {
  GameDir game;
  const std::string sent = ReadFixture("enigma-0.5/door32.sys");
  const std::string path = game.dir.Write("node1/door32.sys", sent);
  std::vector<testing::DialogStep> steps = {
      {"\x1b[6n", ""}, {"\x1b[6n", ""}, {"to Continue", "\r"}, {"Would you like to play?", "n"}};
  testing::ChildResult r = game.Run({path}, steps);
  ASSERT_EQ(r.waiting_for, "") << r.out << r.err;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.find("You need ANSI"), std::string::npos);

  // Emulation 0 (ASCII): a terminal that does not answer has no ANSI, as before.
  game.dir.Write("node1/door32.sys", WithLines(sent, {{10, "0"}}));
  r = game.Run({path}, {{"You need ANSI", ""}, {"to Continue", "\r"}});
  EXPECT_EQ(r.waiting_for, "") << r.out;
  EXPECT_EQ(r.exit_status, 0);
}

TEST(RealDropFiles, ACallerWithNoNameAtAllIsRefusedAndTheSysopTold) {
  GameDir game;
  const std::string sent = WithLines(ReadFixture("enigma-0.5/door32.sys"), {{6, ""}, {7, " "}});
  const std::string path = game.dir.Write("node1/door32.sys", sent);
  testing::ChildResult r = game.Run({path}, {});
  EXPECT_EQ(r.exit_status, kExitCannotServe);
  EXPECT_NE(r.out.find("Sorry, the BBS did not tell this door who you are."), std::string::npos)
      << r.out;
  const std::string why = path + ": no caller name (the name and alias lines are empty)";
  EXPECT_EQ(r.err, "asphalt: " + why + "\n");
  const std::string log = game.dir.Read("PLIGHT.ERR");
  EXPECT_EQ(log.rfind("Porchlight: " + why + " ON ", 0), 0u) << log;
  EXPECT_EQ(game.dir.Read("node1/door32.sys"), sent) << "not written back";
  EXPECT_EQ(game.dir.Read("player.dat"), "") << "nobody signed up";
}

}  // namespace
}  // namespace ak
