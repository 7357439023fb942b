// A game directory for tests that run the asphalt program itself: the shipped screens and
// tables, an asphalt.cfg, and the caller's answers to the start of a call over /STDIO.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dropfiles/records.h"
#include "platform/errors.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace ak {

struct GameDir {
  GameDir() {
    testing::CopyShippedData(dir.path());
    // Line 1 is not used when the drop file is named on the command line.
    dir.Write("asphalt.cfg",
              "/nowhere/DOOR.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n20\r\n3\r\n3\r\n3\r\n3\r\n");
  }

  static std::string Program() {
    std::string program = testing::ProgramBesideTest("asphalt");
    struct stat st {};
    EXPECT_EQ(stat(program.c_str(), &st), 0) << program << " is missing: build asphalt_program";
    return program;
  }

  // Runs asphalt in the game directory with `args`, going through `steps`.
  testing::ChildResult Run(const std::vector<std::string>& args,
                           const std::vector<testing::DialogStep>& steps) const {
    testing::ChildOptions options;
    options.args = args;
    options.timeout_ms = 20000;
    return testing::RunDialog(Program(), dir.path(), steps, options);
  }

  testing::TempDir dir;
};

// A stranger's call up to the question whether to play.
inline std::vector<testing::DialogStep> UpToWouldYouPlay() {
  return {{"\x1b[6n", "\x1b[12;1R"}, {"to Continue", "\r"}, {"Would you like to play?", ""}};
}

// A stranger who answers the terminal probe and declines to play.
inline std::vector<testing::DialogStep> StrangerDeclines() {
  std::vector<testing::DialogStep> steps = UpToWouldYouPlay();
  steps.back().keys = "n";
  return steps;
}

// A stranger's sign-up as "Razor", up to the main menu.
inline std::vector<testing::DialogStep> StrangerSignsUp() {
  std::vector<testing::DialogStep> steps = UpToWouldYouPlay();
  steps.back().keys = "y";
  steps.insert(steps.end(), {{"Which Alias would you like to use? ", "Razor\r"},
                             {"is the Alias you want to use?", "Y"},
                             {"to Continue", "\r"}, {"to Continue", "\r"}, {"to Continue", "\r"},
                             {"to Continue", "\r"}, {"to Continue", "\r"}});
  return steps;
}

// `lines` of a text file (numbered from 1) replaced, the rest kept as they were, each line
// ended by CR LF as the door writes them.
inline std::string WithLines(const std::string& file,
                             const std::vector<std::pair<size_t, std::string>>& lines) {
  std::vector<std::string> all = SplitLines(file, 1000);
  for (const auto& [n, text] : lines) all.at(n - 1) = text;
  std::string out;
  for (const std::string& l : all) out += l + "\r\n";
  return out;
}

}  // namespace ak
