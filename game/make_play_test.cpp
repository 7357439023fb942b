// `make play` builds what playing needs and nothing else: the game program (with the data
// copied beside it), not the tests, so GoogleTest is needed only for `make test`.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

testing::ChildResult RunTool(const std::string& dir, std::vector<std::string> args) {
  testing::ChildOptions options;
  options.args = std::move(args);
  options.timeout_ms = 120000;
  return testing::RunWithPipes("/usr/bin/env", dir, "", options);
}

TEST(MakePlay, BuildsOnlyTheGame) {
  const std::string source = testing::SourceDir();
  testing::TempDir tmp;

  // What make would run: the build step names the game's target alone.
  testing::ChildResult plan = RunTool(source, {"make", "-n", "play", "BUILD=" + tmp / "b"});
  ASSERT_EQ(plan.exit_status, 0) << plan.err;
  EXPECT_NE(plan.out.find("cmake --build " + tmp / "b" + " --target asphalt_program\n"),
            std::string::npos)
      << plan.out;
  std::istringstream lines(plan.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line, "cmake --build " + tmp / "b") << "a build of everything";
    EXPECT_EQ(line.find("ctest"), std::string::npos) << line;
  }

  // Configured without the tests (as on a machine without GoogleTest), the game's target
  // builds no test and links no GoogleTest.
  testing::ChildResult configure =
      RunTool(tmp.path(), {"cmake", "-S", source, "-B", tmp / "c", "-G", "Ninja", "-DAK_TESTS=OFF"});
  ASSERT_EQ(configure.exit_status, 0) << configure.out << configure.err;
  testing::ChildResult targets = RunTool(tmp.path(), {"ninja", "-C", tmp / "c", "-t", "targets", "all"});
  ASSERT_EQ(targets.exit_status, 0) << targets.err;
  EXPECT_EQ(targets.out.find("_test:"), std::string::npos) << "no test is even defined";
  EXPECT_EQ(targets.out.find("_test.cpp"), std::string::npos) << "no test is even defined";
  testing::ChildResult steps =
      RunTool(tmp.path(), {"ninja", "-C", tmp / "c", "-t", "commands", "asphalt_program"});
  ASSERT_EQ(steps.exit_status, 0) << steps.err;
  EXPECT_NE(steps.out.find("game/asphalt_main.cpp"), std::string::npos) << steps.out;
  EXPECT_EQ(steps.out.find("_test"), std::string::npos) << steps.out;
  EXPECT_EQ(steps.out.find("gtest"), std::string::npos) << steps.out;
  EXPECT_EQ(steps.out.find("asphset"), std::string::npos) << steps.out;
}

}  // namespace
}  // namespace ak
