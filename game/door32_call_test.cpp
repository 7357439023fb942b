// A whole call as today's BBS software makes it: a caller's telnet client on a real TCP
// socket, the asphalt program started with the path of a DOOR32.SYS that names the socket it
// inherits, and the rest of the configuration from asphalt.cfg in the game directory. The
// caller answers the ANSI request, signs up and quits; the door writes the drop file back.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dropfiles/records.h"
#include "game/player.h"
#include "testing/child_process.h"
#include "testing/telnet_call.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using namespace std::string_literals;

// The game directory made from data/, a caller connected on the loopback address, and the
// asphalt program started with the path of a DOOR32.SYS naming the BBS's end.
class Door32Call : public ::testing::Test {
 protected:
  void SetUp() override {
    program = testing::ProgramBesideTest("asphalt");
    struct stat st {};
    ASSERT_EQ(stat(program.c_str(), &st), 0) << program << " is missing: build asphalt_program";
    signal(SIGPIPE, SIG_IGN);
    testing::CopyShippedData(dir.path());
    // Line 1 is not used when the drop file is named on the command line.
    dir.Write("asphalt.cfg",
              "/nowhere/DOOR.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n20\r\n3\r\n3\r\n3\r\n3\r\n");
    connection = testing::ConnectOnLoopback();
    ASSERT_GE(connection.node, 0);
    door32 = "2\r\n" + std::to_string(connection.node) +
             "\r\n38400\r\nTest BBS 1.0\r\n7\r\nJohn Doe\r\nJD\r\n30\r\n45\r\n1\r\n3\r\n";
    dropPath = dir.Write("node3/door32.sys", door32);
  }
  void TearDown() override {
    if (connection.caller >= 0) close(connection.caller);
    if (connection.node >= 0) close(connection.node);
  }
  void Start() {
    pid = testing::StartInDirectory(program, dir.path(), {dropPath});
    ASSERT_GT(pid, 0);
    close(connection.node);  // the door's now
    connection.node = -1;
  }

  std::string program;
  testing::TempDir dir;
  testing::LoopbackConnection connection;
  std::string door32, dropPath;
  pid_t pid = -1;
};

TEST_F(Door32Call, TelnetCallerOnTheInheritedSocketSignsUpAndQuits) {
  struct stat before {};
  ASSERT_EQ(stat(dropPath.c_str(), &before), 0);
  Start();

  testing::TelnetClient caller(connection.caller);
  const std::string enter = "\r"s + '\0';  // a telnet client's Enter
  caller.Type("\xFF\xFB\x1F" "\xFF\xFD\x03");  // WILL NAWS, DO SUPPRESS-GO-AHEAD
  const std::vector<std::pair<std::string, std::string>> dialogue = {
      {"\x1b[6n", "\x1b[12;1R"},  // the ANSI request answered
      {"to Continue", enter},
      {"Would you like to play?", "y"},
      {"Which Alias would you like to use? ", "Razor" + enter},
      {"is the Alias you want to use?", "Y"},
      {"to Continue", enter}, {"to Continue", enter}, {"to Continue", enter},
      {"to Continue", enter}, {"to Continue", enter},
      {"hoice:", "q"},
      {"Would you like to see the Top Ten List?", "n"},
  };
  for (const auto& [text, keys] : dialogue) {
    ASSERT_TRUE(caller.WaitFor(text)) << "waiting for " << text << "\n" << caller.received();
    caller.Type(keys);
  }
  EXPECT_TRUE(caller.ReadToEnd()) << "the door ends the call";
  EXPECT_EQ(testing::WaitForExit(pid), 0);

  EXPECT_NE(caller.received().find("Please wait while \x1b[0m\x1b[1;35;40mThe Asphalt Jungle"),
            std::string::npos)
      << "the BBS name from asphalt.cfg";
  EXPECT_EQ(dir.Read("PLIGHT.ERR"), "");
  EXPECT_EQ(dir.Read("player.dat").size(), 150u) << "Razor signed up";

  // Rewritten (a new file in its place) with the time left; every other line as it was.
  struct stat after {};
  ASSERT_EQ(stat(dropPath.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  std::vector<std::string> lines = SplitLines(dir.Read("node3/door32.sys"), 20);
  std::vector<std::string> sent = SplitLines(door32, 20);
  ASSERT_EQ(lines.size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    if (i == 8) continue;
    EXPECT_EQ(lines[i], sent[i]) << "line " << i + 1;
  }
  EXPECT_TRUE(lines[8] == "45" || lines[8] == "44") << lines[8];  // a minute may turn over
}

// The caller's terminal sends its cursor and function keys as escape sequences: each is one
// key, which the alias field and the menu do not take, never the letters it is spelled with
// (the D of Left would open the protection shop). An Esc alone is the Esc key once half a
// second has passed, and a sequence split over two packets is still one key.
TEST_F(Door32Call, CursorAndFunctionKeysAreNeverTheirLetters) {
  Start();
  testing::TelnetClient caller(connection.caller);
  const std::string enter = "\r"s + '\0';
  const std::vector<std::pair<std::string, std::string>> toAlias = {
      {"\x1b[6n", "\x1b[12;1R"}, {"to Continue", enter}, {"Would you like to play?", "y"}};
  for (const auto& [text, keys] : toAlias) {
    ASSERT_TRUE(caller.WaitFor(text)) << "waiting for " << text << "\n" << caller.received();
    caller.Type(keys);
  }
  ASSERT_TRUE(caller.WaitFor("Which Alias would you like to use? \x1b[0m"));
  caller.Type("R\x1b[D");       // Left
  caller.Type("a\x1b");         // Esc, and nothing more for a while
  EXPECT_EQ(caller.ReadFor(0.7), "\x1b[10;44f\x1b[1;34;40mR\x1b[0m\x1b[10;45f\x1b[1;34;40ma\x1b[0m");
  caller.Type("[\x1b[");        // so "[" is typed; then Right in two packets
  caller.ReadFor(0.2);
  caller.Type("Cz\x1bOH\x1b[15~or" + enter);  // Home and F5 as PuTTY sends them
  ASSERT_TRUE(caller.WaitFor("is the Alias you want to use?"));
  std::string echo;
  const std::string alias = "Ra[zor";
  for (size_t i = 2; i < alias.size(); ++i) {
    echo += "\x1b[10;" + std::to_string(44 + i) + "f\x1b[1;34;40m" + alias[i] + "\x1b[0m";
  }
  const std::string& got = caller.received();
  const size_t confirm = got.find("Ra[zor", got.rfind("\x1b[0m\x1b[10;45f"));
  ASSERT_NE(confirm, std::string::npos) << got;
  EXPECT_EQ(got.substr(got.rfind("\x1b[10;46f"), echo.size() + 2), echo + "\r\n")
      << "the echo of [, z, o, r and the line end, nothing else";
  caller.Type("Y");
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(caller.WaitFor("to Continue"));
    caller.Type(enter);
  }
  ASSERT_TRUE(caller.WaitFor("hoice:"));
  caller.ReadFor(0.3);
  // Left, Up, Home, End, F1, F5, F8, F10 and Alt-X at the menu.
  caller.Type("\x1b[D\x1bOA\x1b[1~\x1b[4~\x1bOP\x1b[15~\x1b[19~\x1b[21~\x1bx");
  EXPECT_EQ(caller.ReadFor(1.0), "") << "nothing happens";
  caller.Type("q");
  ASSERT_TRUE(caller.WaitFor("Would you like to see the Top Ten List?"));
  caller.Type("n");
  EXPECT_TRUE(caller.ReadToEnd());
  EXPECT_EQ(testing::WaitForExit(pid), 0);
  EXPECT_EQ(dir.Read("PLIGHT.ERR"), "");
  EXPECT_EQ(DecodePlayerRecord(dir.Read("player.dat")).PlayerAlias, alias)
      << "the alias as typed";
}

}  // namespace
}  // namespace ak
