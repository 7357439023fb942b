#include "tools/asphwipe/reset_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "testing/temp_dir.h"

namespace ak {
namespace {

using testing::TempDir;

// What the screen receives, byte for byte, after the echoed answer.
const std::string kQuestion =
    "\x1b[0m\x1b[2J\x1b[H\x1b[0;1;36mAre you sure you want to RESET Asphalt Kings? [Y/N]";
const std::string kResetMessages =
    "\x1b[0;1;37m\r\n\r\nDeleting Player Information...\r\n"
    "\r\n\r\nDeleting High Score Information & Bulletins...\r\n"
    "\x1b[0;1;36m\r\n\r\nThank you!  Asphalt Kings has now been RESET!\r\n\x1b[0m";
const std::string kNotMessage = "\x1b[0;1;31m\r\n\r\nAsphalt Kings has NOT been RESET!\r\n\x1b[0m";

struct Reset {
  int status;
  std::string screen;
  std::string err;
};

Reset RunReset(const TempDir& dir, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  FieldInput field(in, out, FieldInput::Mode::kStream);
  Files files(dir.path());
  int status = ResetTool(field, out, err, files);
  return {status, out.str(), err.str()};
}

std::set<std::string> FilesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// A game directory after some play: the game's own spellings, a sysop's upper-case copies,
// and the files a reset must keep.
void FillGameDirectory(const TempDir& dir) {
  for (const char* name : {"player.dat", "PLAYER.DAT", "asphalt.BUL", "asphalt.BLT",
                           "asphaltG.BLT", "wall.dat", "Wall.Dat", "lastwin.dat", "asphalt.cfg",
                           "weapons.dat", "main.ans", "player.dat.bak", "asphalt.bu"}) {
    dir.Write(name, "x");
  }
}

const std::set<std::string> kKept = {"lastwin.dat", "asphalt.cfg", "weapons.dat", "main.ans",
                                     "player.dat.bak", "asphalt.bu"};

TEST(ResetToolTest, YesDeletesEverySpellingOfTheFiveFilesAndNothingElse) {
  for (const char* answer : {"y", "Y", "  y  ", "\"Y\""}) {
    TempDir dir;
    FillGameDirectory(dir);
    Reset r = RunReset(dir, std::string(answer) + "\n");
    EXPECT_EQ(r.status, 0) << answer;
    EXPECT_EQ(r.err, "") << answer;
    EXPECT_EQ(r.screen, kQuestion + answer + "\r\n" + kResetMessages) << answer;
    EXPECT_EQ(FilesIn(dir), kKept) << answer;
  }
}

TEST(ResetToolTest, AnyOtherAnswerDeletesNothing) {
  for (const char* answer : {"n", "N", "yes", "", "   ", "yy", "\"y \"", "Y N"}) {
    TempDir dir;
    FillGameDirectory(dir);
    auto before = FilesIn(dir);
    Reset r = RunReset(dir, std::string(answer) + "\n");
    EXPECT_EQ(r.status, 0) << answer;
    EXPECT_EQ(r.screen, kQuestion + answer + "\r\n" + kNotMessage) << answer;
    EXPECT_EQ(FilesIn(dir), before) << answer;
  }
}

TEST(ResetToolTest, ResetsInARowAndOnAFreshInstallPrintTheSameAndLeaveNoFile) {
  TempDir dir;
  FillGameDirectory(dir);
  Reset first = RunReset(dir, "y\n");
  Reset second = RunReset(dir, "y\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.screen, first.screen);
  EXPECT_EQ(FilesIn(dir), kKept);

  TempDir fresh;
  Reset r = RunReset(fresh, "y\n");
  EXPECT_EQ(r.screen, first.screen);
  EXPECT_TRUE(FilesIn(fresh).empty());
}

TEST(ResetToolTest, ACommaIsRefusedAndAskedAgain) {
  TempDir dir;
  FillGameDirectory(dir);
  Reset r = RunReset(dir, "y,n\ny\n");
  EXPECT_EQ(r.screen, kQuestion + "y,n\r\nRedo from start\r\n" +
                          "Are you sure you want to RESET Asphalt Kings? [Y/N]y\r\n" +
                          kResetMessages);
  EXPECT_EQ(FilesIn(dir), kKept);
}

TEST(ResetToolTest, InputEndingWithoutAnAnswerDeletesNothing) {
  TempDir dir;
  FillGameDirectory(dir);
  auto before = FilesIn(dir);
  Reset r = RunReset(dir, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "asphwipe: the input ended without an answer; nothing was deleted\n");
  EXPECT_EQ(FilesIn(dir), before);
}

}  // namespace
}  // namespace ak
