/*
 * Runs ResetTool in-process: each run gets its input as a string stream, writes the screen and
 * errors to string streams, works on a temporary directory and reads a fake clock. The screen is
 * compared byte for byte with the expected sequences, and the files left in the directory are
 * compared with the set a reset must keep. The tests cover which answers delete, a refused answer
 * asked again, repeated resets and fresh installs, where the scores for the web end up, and input
 * that ends with no answer.
 */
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
// The work messages are in white (\x1b[0;1;37m, colour 15) and the closing thanks in cyan, the
// same sequence as the question. Each message is PutMessage's two empty lines, the text, and a
// line end.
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

// kStream mode echoes the typed answer into `out`, so the echo appears in `screen` between the
// question and the messages. The fake clock's time becomes the "written" field of the scores.
Reset RunReset(const TempDir& dir, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  FieldInput field(in, out, FieldInput::Mode::kStream);
  Files files(dir.path());
  FakeClock clock({2026, 12, 13, 7, 5, 9});
  int status = ResetTool(field, out, err, files, clock);
  return {status, out.str(), err.str()};
}

// Lists only the top level. A subdirectory such as www counts as one name.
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
  // PLAYER.DAT and Wall.Dat are second spellings that must go too. player.dat.bak and asphalt.bu
  // only look like reset files; they must stay, which shows that matching is by whole name in any
  // case.
  for (const char* name : {"player.dat", "PLAYER.DAT", "asphalt.BUL", "asphalt.BLT",
                           "asphaltG.BLT", "wall.dat", "Wall.Dat", "lastwin.dat", "asphalt.cfg",
                           "weapons.dat", "main.ans", "player.dat.bak", "asphalt.bu"}) {
    dir.Write(name, "x");
  }
}

const std::set<std::string> kKept = {"lastwin.dat", "asphalt.cfg", "weapons.dat", "main.ans",
                                     "player.dat.bak", "asphalt.bu"};
// A reset leaves the scores for the web saying there are no players.
std::set<std::string> KeptAfterReset() {
  std::set<std::string> names = kKept;
  names.insert("asphalt.json");
  return names;
}

TEST(ResetToolTest, YesDeletesEverySpellingOfTheFiveFilesAndNothingElse) {
  // The last two answers count as Y. The field reader drops the surrounding spaces and quotes,
  // while the screen still echoes the answer as typed.
  for (const char* answer : {"y", "Y", "  y  ", "\"Y\""}) {
    TempDir dir;
    FillGameDirectory(dir);
    Reset r = RunReset(dir, std::string(answer) + "\n");
    EXPECT_EQ(r.status, 0) << answer;
    EXPECT_EQ(r.err, "") << answer;
    EXPECT_EQ(r.screen, kQuestion + answer + "\r\n" + kResetMessages) << answer;
    EXPECT_EQ(FilesIn(dir), KeptAfterReset()) << answer;
  }
}

TEST(ResetToolTest, AnyOtherAnswerDeletesNothing) {
  // Only a bare Y or y deletes. "\"y \"" keeps its inner space once the quotes are removed, so it
  // is "y " and is refused. The empty and blank answers are refused as well, and every refusal
  // still exits 0.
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

// The second reset finds nothing to delete but prints the same messages, because deletion skips
// files that are missing. A fresh directory ends with only the newly written scores.
TEST(ResetToolTest, ResetsInARowAndOnAFreshInstallPrintTheSameAndLeaveOnlyTheScoresForTheWeb) {
  TempDir dir;
  FillGameDirectory(dir);
  Reset first = RunReset(dir, "y\n");
  Reset second = RunReset(dir, "y\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.screen, first.screen);
  EXPECT_EQ(FilesIn(dir), KeptAfterReset());

  TempDir fresh;
  Reset r = RunReset(fresh, "y\n");
  EXPECT_EQ(r.screen, first.screen);
  EXPECT_EQ(FilesIn(fresh), std::set<std::string>{"asphalt.json"});
}

TEST(ResetToolTest, ACommaIsRefusedAndAskedAgain) {
  TempDir dir;
  FillGameDirectory(dir);
  // The comma makes the field reader answer "Redo from start" and repeat only the question, with
  // no clear screen and no colour. The second line, y, then goes ahead.
  Reset r = RunReset(dir, "y,n\ny\n");
  EXPECT_EQ(r.screen, kQuestion + "y,n\r\nRedo from start\r\n" +
                          "Are you sure you want to RESET Asphalt Kings? [Y/N]y\r\n" +
                          kResetMessages);
  EXPECT_EQ(FilesIn(dir), KeptAfterReset());
}

// The scores for the web after a reset: no players, nobody on the list, the last winner
// still named (lastwin.dat survives), beside the plain bulletin wherever the score file put
// it, and the old file there replaced.
TEST(ResetToolTest, TheScoresForTheWebSayThereAreNoPlayers) {
  // The lambda is called at once, so the JSON text is built with the winner inserted. The padded,
  // quoted name in lastwin.dat comes out as plain "Viper".
  const std::string noPlayers = [](const std::string& winner) {
    return "{\n  \"schema\": 1,\n  \"game\": \"Asphalt Kings\",\n"
           "  \"written\": \"2026-12-13T07:05:09\",\n  \"players\": 0,\n"
           "  \"lastWinner\": " + winner + ",\n  \"topTen\": []\n}\n";
  }("\"Viper\"");
  struct Case {
    const char* scoreFile;  // empty: there is none
    const char* json;       // where the scores must be
  } cases[] = {
      {"", "asphalt.json"},
      {"asphalt.BLT\r\n 500 ,Razor\r\n", "asphalt.json"},
      {"WWW\\TOPTEN.BLT\r\n 500 ,Razor\r\n", "www/TOPTEN.json"},
      {"www/bulletin.5\r\n 500 ,Razor\r\n", "www/bulletin.json"},
      {"x", "asphalt.json"},  // a damaged score file names no place
  };
  // Each case traces BulletinPath. With no score file, or with the 1-byte "x" (under 10 bytes),
  // the bulletin is asphalt.BLT and the scores go to asphalt.json. "WWW\\TOPTEN.BLT" ends up at
  // www/TOPTEN.json, and "www/bulletin.5" at www/bulletin.json. The old files there must be
  // replaced.
  for (const Case& c : cases) {
    TempDir dir;
    FillGameDirectory(dir);
    std::filesystem::create_directory(dir / "www");
    dir.Write("www/TOPTEN.json", "{\"old\": true}");
    dir.Write("www/bulletin.json", "{\"old\": true}");
    dir.Write("lastwin.dat", "\"Viper               \"\r\n");
    if (*c.scoreFile != 0) {
      dir.Write("asphalt.BUL", c.scoreFile);
    } else {
      std::filesystem::remove(dir / "asphalt.BUL");
    }
    Reset r = RunReset(dir, "y\n");
    EXPECT_EQ(r.status, 0) << c.scoreFile;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read(c.json), noPlayers) << c.scoreFile;
  }

  // With no lastwin.dat, the last winner is written as JSON null.
  TempDir fresh;
  RunReset(fresh, "y\n");
  EXPECT_NE(fresh.Read("asphalt.json").find("\"lastWinner\": null,"), std::string::npos);
}

TEST(ResetToolTest, InputEndingWithoutAnAnswerDeletesNothing) {
  TempDir dir;
  FillGameDirectory(dir);
  auto before = FilesIn(dir);
  // ReadField gets end of input before any line. The tool exits 1 without deleting anything.
  Reset r = RunReset(dir, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "asphwipe: the input ended without an answer; nothing was deleted\n");
  EXPECT_EQ(FilesIn(dir), before);
}

}  // namespace
}  // namespace ak
