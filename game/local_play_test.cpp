// A local game on the sysop's own terminal, as make play starts it: the real asphalt program
// on a pseudo-terminal with its curses screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

// A new player signs up and quits at once. The pause after "Hang on ..." is shown on the
// sysop's screen before it starts, and the goodbye is still on the terminal once the program
// has ended and left the terminal's alternate screen.
TEST(LocalPlay, PausesAreShownAndTheGoodbyeStaysOnTheTerminal) {
  testing::TempDir dir;
  testing::CopyShippedData(dir.path());
  setenv("TERM", "xterm", 1);
  testing::ChildOptions options;
  options.args = {"LOCAL"};
  options.timeout_ms = 20000;
  const std::string keys = "\ryTester\rY\r\r\r\r\rqn";
  testing::ChildResult r =
      testing::RunOnPty(testing::ProgramBesideTest("asphalt"), dir.path(), keys, options);
  EXPECT_EQ(r.exit_status, 0) << r.waiting_for;
  EXPECT_TRUE(r.pty_line_mode_after);

  // Every key was typed ahead, so no prompt waits and paints: only a pause that paints
  // first shows the line at all.
  EXPECT_NE(r.out.find("Hang on and we'll set up your player!"), std::string::npos)
      << "the line the pause is for was never painted";

  const size_t left = r.out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos) << "the terminal's own screen is back";
  const std::string after = r.out.substr(left);
  EXPECT_NE(after.find("\x1b[0;37;40mGet some sleep.\x1b[0m\r"), std::string::npos) << after;
  EXPECT_NE(after.find("\x1b[0;37;40mReturning you to DOS\x1b[0m\r"), std::string::npos)
      << after;
}

}  // namespace
}  // namespace ak
