// The reset tool as the sysop runs it: a program reading a pipe or a terminal.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "testing/child_process.h"
#include "testing/rewrite.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using testing::ChildResult;
using testing::TempDir;

// The asphwipe binary built next to this test binary. SetUp checks that it exists.
std::string Program() { return testing::ProgramBesideTest("asphwipe"); }

// Row text with its trailing spaces cut off. For an all-blank row find_last_not_of gives npos, and
// npos + 1 wraps to 0, so the result is "", which is what the blank-row checks expect.
std::string Trimmed(const VirtualScreen& s, int row) {
  std::string t = s.RowText(row);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

// The exact prompt. Checks add the echoed answer after it.
const char* const kQuestion = "Are you sure you want to RESET Asphalt Kings? [Y/N]";

class AsphwipeProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    ASSERT_EQ(stat(Program().c_str(), &st), 0)
        << Program() << " is missing: build the asphwipe_program target";
    // These are the five reset files in the game's own spellings plus two files that must survive.
    // The content "x" is too short to be a score file, so the bulletin falls back to asphalt.BLT
    // and the scores to asphalt.json.
    for (const char* name : {"player.dat", "asphalt.BUL", "asphalt.BLT", "asphaltG.BLT",
                             "wall.dat", "lastwin.dat", "asphalt.cfg"}) {
      dir_.Write(name, "x");
    }
  }
  TempDir dir_;
};

TEST_F(AsphwipeProgramTest, TemporariesOfKilledRewritesGoWithTheReset) {
  // Each killed rewrite leaves a temporary file behind. The names include asphalt.cfg, lastwin.dat
  // and asphalt.json, which survive or get rewritten, so the cleanup has to reach files beyond the
  // five deleted ones.
  std::vector<testing::RewriteInProgress> writers;
  for (const char* name : {"asphalt.BUL", "asphalt.BLT", "asphaltG.BLT", "wall.dat",
                           "asphalt.cfg", "lastwin.dat", "asphalt.json"}) {
    writers.push_back(testing::StartRewrite(dir_.path(), name));
    testing::KillRewrite(writers.back());
  }
  // A rewrite that is still running. Its temporary must not be taken, and killing it afterwards
  // must leave asphalt.cfg with its old content.
  testing::RewriteInProgress live = testing::StartRewrite(dir_.path(), "asphalt.cfg");
  ChildResult r = testing::RunWithPipes(Program(), dir_.path(), "y\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  for (const auto& w : writers) EXPECT_FALSE(dir_.Exists(w.temporary)) << w.temporary;
  EXPECT_TRUE(dir_.Exists(live.temporary)) << "a rewrite in progress keeps its temporary";
  testing::KillRewrite(live);
  EXPECT_EQ(dir_.Read("asphalt.cfg"), "x");
}

TEST_F(AsphwipeProgramTest, ThroughAPipe) {
  // "yes" is not Y, so nothing is deleted and the exit status is still 0. The expected output
  // traces the clear screen, the question colour, the echoed answer, then the red refusal and the
  // colour reset.
  ChildResult no = testing::RunWithPipes(Program(), dir_.path(), "yes\n");
  EXPECT_EQ(no.exit_status, 0);
  EXPECT_EQ(no.out, "\x1b[0m\x1b[2J\x1b[H\x1b[0;1;36m" + std::string(kQuestion) +
                        "yes\r\n\x1b[0;1;31m\r\n\r\nAsphalt Kings has NOT been RESET!\r\n\x1b[0m");
  EXPECT_TRUE(dir_.Exists("player.dat"));

  ChildResult yes = testing::RunWithPipes(Program(), dir_.path(), "y\n");
  EXPECT_EQ(yes.exit_status, 0);
  EXPECT_EQ(yes.err, "");
  EXPECT_NE(yes.out.find("Thank you!  Asphalt Kings has now been RESET!"), std::string::npos);
  for (const char* gone : {"player.dat", "asphalt.BUL", "asphalt.BLT", "asphaltG.BLT", "wall.dat"}) {
    EXPECT_FALSE(dir_.Exists(gone)) << gone;
  }
  EXPECT_TRUE(dir_.Exists("lastwin.dat"));
  EXPECT_TRUE(dir_.Exists("asphalt.cfg"));
}

TEST_F(AsphwipeProgramTest, OnATerminalTheMessagesShowInTheirColours) {
  // On a terminal, Enter sends "\r". The tool must leave the terminal in line mode when it exits.
  ChildResult r = testing::RunOnPty(Program(), dir_.path(), "y\r");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(r.pty_line_mode_after);
  EXPECT_FALSE(dir_.Exists("player.dat"));
  VirtualScreen s;
  s.Write(r.out);
  // The question is 51 characters long, so the echoed answer lands at column 52. "y\r\n" moves to
  // row 2, and each message's "\r\n\r\n" skips two rows, which puts the texts on rows 4, 7 and 10.
  EXPECT_EQ(Trimmed(s, 1), std::string(kQuestion) + "y");
  EXPECT_EQ(Trimmed(s, 4), "Deleting Player Information...");
  EXPECT_EQ(Trimmed(s, 7), "Deleting High Score Information & Bulletins...");
  EXPECT_EQ(Trimmed(s, 10), "Thank you!  Asphalt Kings has now been RESET!");
  for (int row : {2, 3, 5, 6, 8, 9}) EXPECT_EQ(Trimmed(s, row), "") << row;
  // The attributes are the tool's colours: 0x0B is 11 (question and thanks), 0x0F is 15 (work) and
  // 0x0C is 12 (refusal).
  EXPECT_EQ(s.At(1, 1).attr, 0x0B);
  EXPECT_EQ(s.At(1, 52).attr, 0x0B);  // the echoed answer
  EXPECT_EQ(s.At(4, 1).attr, 0x0F);
  EXPECT_EQ(s.At(7, 1).attr, 0x0F);
  EXPECT_EQ(s.At(10, 1).attr, 0x0B);

  // An empty answer is refused. The echo is empty, so the message still lands on row 4.
  ChildResult no = testing::RunOnPty(Program(), dir_.path(), "\r");
  EXPECT_EQ(no.exit_status, 0);
  VirtualScreen n;
  n.Write(no.out);
  EXPECT_EQ(Trimmed(n, 4), "Asphalt Kings has NOT been RESET!");
  EXPECT_EQ(n.At(4, 1).attr, 0x0C);
  EXPECT_TRUE(dir_.Exists("lastwin.dat"));
}

TEST_F(AsphwipeProgramTest, AFileThatCannotBeDeletedStopsTheReset) {
  // A read-only directory makes unlinking fail. The child runs unprivileged because root ignores
  // the permission bits.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  testing::ChildOptions options;
  options.unprivileged = true;
  ChildResult r = testing::RunWithPipes(Program(), dir_.path(), "y\n", options);
  // Write access is restored before the checks so the temporary directory can be removed
  // afterwards.
  chmod(dir_.path().c_str(), 0700);
  EXPECT_EQ(r.exit_status, 1);
  // player.dat is first in kResetFiles, so the first failure names it. Deletion stops there, which
  // is why wall.dat is still present.
  EXPECT_EQ(r.err, "asphwipe: cannot delete player.dat: Permission denied\n");
  EXPECT_NE(r.out.find("Deleting Player Information..."), std::string::npos);
  EXPECT_EQ(r.out.find("Thank you!"), std::string::npos);
  EXPECT_TRUE(dir_.Exists("player.dat"));
  EXPECT_TRUE(dir_.Exists("wall.dat"));
}

// The game after a reset: the old players are gone, the last winner is not.
TEST(AsphwipeWithTheGameTest, AfterAResetTheGameHasNoPlayersAndStillShowsTheLastWinner) {
  const std::string game = testing::ProgramBesideTest("asphalt");
  struct stat st;
  ASSERT_EQ(stat(game.c_str(), &st), 0) << game << " is missing: build the asphalt_program target";

  TempDir dir;
  testing::CopyShippedData(dir.path());
  // The first line of asphalt.cfg names the drop file the game reads for the caller.
  dir.Write("asphalt.cfg", "TRIBBS.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n20\r\n3\r\n3\r\n3\r\n3\r\n");
  dir.Write("TRIBBS.SYS",
            "42\r\nJOHN DOE\r\nSECRET\r\n30\r\nN\r\nY\r\n30\r\n503-555-1212\r\nPORTLAND, OR\r\n"
            "04/01/70\r\n1\r\n1\r\n14400\r\n38400\r\nN\r\nY\r\nTHE ASPHALT JUNGLE BBS\r\n"
            "SAM SYSOP\r\n");
  const std::string last_winner = "\"Viper               \"\r\n";
  dir.Write("lastwin.dat", last_winner);
  dir.Write("wall.dat", "Viper was here\r\nViper\r\n");

  testing::ChildOptions options;
  options.args = {"asphalt.cfg", "/STDIO"};
  options.timeout_ms = 30000;
  // Each step waits for the text on the left and then types the reply on the right. The sign-up
  // makes a new player and the quit steps leave without showing the top ten.
  const std::vector<testing::DialogStep> sign_up = {
      {"\x1b[6n", "\x1b[12;1R"},  // the terminal probe answered as an ANSI terminal would
      {"to Continue", "\r"},
      {"Would you like to play?", "y"},
      {"Which Alias would you like to use? ", "Razor\r"},
      {"is the Alias you want to use?", "Y"},
      {"to Continue", "\r"}, {"to Continue", "\r"}, {"to Continue", "\r"},
      {"to Continue", "\r"}, {"to Continue", "\r"},
  };
  const std::vector<testing::DialogStep> quit = {
      {"hoice:", "q"}, {"Would you like to see the Top Ten List?", "n"}};
  std::vector<testing::DialogStep> first = sign_up;
  first.insert(first.end(), quit.begin(), quit.end());
  ChildResult played = testing::RunDialog(game, dir.path(), first, options);
  ASSERT_EQ(played.waiting_for, "") << played.out << played.err;
  ASSERT_EQ(played.exit_status, 0);
  ASSERT_TRUE(dir.Exists("player.dat"));
  ASSERT_TRUE(dir.Exists("asphalt.BUL"));
  // Before the reset the scores list one player, so the later count of 0 shows the reset did the
  // rewriting.
  EXPECT_NE(dir.Read("asphalt.json").find("\"players\": 1,"), std::string::npos);

  ChildResult reset = testing::RunWithPipes(Program(), dir.path(), "y\n");
  ASSERT_EQ(reset.exit_status, 0) << reset.err;
  for (const char* gone : {"player.dat", "asphalt.BUL", "asphalt.BLT", "asphaltG.BLT", "wall.dat"}) {
    EXPECT_FALSE(dir.Exists(gone)) << gone;
  }
  // The scores for the web say so, and still name the last winner.
  const std::string json = dir.Read("asphalt.json");
  EXPECT_NE(json.find("\"players\": 0,\n  \"lastWinner\": \"Viper\",\n  \"topTen\": []"),
            std::string::npos)
      << json;

  // JOHN DOE is a stranger again, and the alias he had is free.
  std::vector<testing::DialogStep> second = sign_up;
  // The "s" choice has to show the last winner's name. The reply for that step is empty because
  // only the name's presence is checked, then a key continues.
  second.insert(second.end(), {{"hoice:", "s"}, {"Viper", ""}, {"to Continue", "\r"}});
  second.insert(second.end(), quit.begin(), quit.end());
  ChildResult again = testing::RunDialog(game, dir.path(), second, options);
  EXPECT_EQ(again.waiting_for, "") << again.out << again.err;
  EXPECT_EQ(again.exit_status, 0);
  // The old player file is gone, so the same caller is unknown again and the alias Razor can be
  // taken without a clash.
  EXPECT_NE(again.out.find("You're not a player here"), std::string::npos);
  EXPECT_EQ(again.out.find("already in use"), std::string::npos);
  EXPECT_EQ(dir.Read("player.dat").size(), 150u);  // the one new player
  // The reset leaves lastwin.dat byte for byte as it was.
  EXPECT_EQ(dir.Read("lastwin.dat"), last_winner);
}

}  // namespace
}  // namespace ak
