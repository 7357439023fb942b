// Calls of the real program that must not outlive their caller or spoil another call: a
// hang-up in the middle of a pause, a caller who stops reading, the same player calling from
// a second node, and the reset tool run while someone plays.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dropfiles/records.h"
#include "game/player.h"
#include "testing/child_process.h"
#include "testing/door_call.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using namespace std::string_literals;
using testing::DoorLaunch;
using testing::ScriptedCaller;
using testing::TempDir;
using Steady = std::chrono::steady_clock;

const std::string kProbe = "\x1b[6n";
const std::string kProbeAnswer = "\x1b[12;1R";

double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// JOHN DOE as an earlier call left him: last played on New Year's Day 2020.
PlayerRecord JohnDoe() {
  PlayerRecord p;
  p.RealName = "John Doe";
  p.PlayerAlias = "Razor";
  p.LastDate = "01-01-2020";
  p.Health = 100;
  p.Money = 1000;
  p.Level = 1;
  p.WeaponName = "Nothing";
  p.AttackStrength = 100;
  p.ProtectionName = "Nothing";
  p.DefensiveStrength = 100;
  p.KilledToday = "N";
  return p;
}

// DOOR32.SYS of a caller: comm type 2 with `handle` (-1: the standard streams).
std::string Door32Sys(int handle, const std::string& user, int node) {
  return "2\r\n" + std::to_string(handle) + "\r\n38400\r\nTest BBS 1.0\r\n7\r\n" + user +
         "\r\nJD\r\n30\r\n45\r\n1\r\n" + std::to_string(node) + "\r\n";
}

// A running call and the caller's end of its line.
struct Call {
  pid_t pid = -1;
  int fd = -1;  // the caller's end (owned by `caller`)
  std::unique_ptr<ScriptedCaller> caller;
};

class CallGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st {};
    ASSERT_EQ(stat(program_.c_str(), &st), 0) << program_ << " is missing: build asphalt_program";
    testing::CopyShippedData(dir.path());
    dir.Write("asphalt.cfg", "/nowhere/DOOR.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n"
                             "20\r\n3\r\n3\r\n3\r\n3\r\n");
  }
  void AddJohnDoe() { dir.Write("player.dat", EncodePlayerRecord(JohnDoe())); }

  // A telnet caller on a loopback TCP connection that the door inherits, named by DOOR32.SYS
  // in node<n>/. With `buffer` > 0 both sides' socket buffers are made that small.
  Call OnSocket(const std::string& user, int node, std::vector<std::string> env = {},
                int buffer = 0) {
    Call call;
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(listen(listener, 1), 0);
    EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto shrink = [buffer](int fd) {
      for (int opt : {SO_SNDBUF, SO_RCVBUF}) setsockopt(fd, SOL_SOCKET, opt, &buffer, sizeof buffer);
    };
    if (buffer > 0) shrink(client);  // before connecting, or the window is agreed already
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    int door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    if (buffer > 0) shrink(door);
    const std::string drop =
        dir.Write("node" + std::to_string(node) + "/door32.sys", Door32Sys(door, user, node));
    testing::DoorCall started = testing::StartDoor({.argv = {program_, drop},
                                                    .cwd = dir.path(),
                                                    .streams = DoorLaunch::Streams::kNull,
                                                    .inherit = {door},
                                                    .env = env});
    close(door);
    call.pid = started.pid;
    call.fd = client;
    call.caller = std::make_unique<ScriptedCaller>(client, true);
    return call;
  }

  // A caller on a pty that is the door's standard streams but not its controlling terminal,
  // so that closing it sends no SIGHUP.
  Call OnPtyWithoutSignals(const std::string& user, int node) {
    const std::string drop =
        dir.Write("node" + std::to_string(node) + "/door32.sys", Door32Sys(-1, user, node));
    testing::DoorCall started = testing::StartDoor({.argv = {program_, drop},
                                                    .cwd = dir.path(),
                                                    .streams = DoorLaunch::Streams::kPtyNoSession});
    Call call;
    call.pid = started.pid;
    call.fd = started.caller_fd;
    call.caller = std::make_unique<ScriptedCaller>(started.caller_fd, false);
    return call;
  }

  // From the ANSI request to the main menu of a known player.
  static void ToMainMenu(Call& call) {
    ScriptedCaller& c = *call.caller;
    ASSERT_TRUE(c.WaitFor(kProbe)) << c.received();
    c.Type(kProbeAnswer);
    ASSERT_TRUE(c.WaitFor("to Continue")) << c.received();
    c.Type(c.Enter());
    ASSERT_TRUE(c.WaitFor("hoice:")) << c.received();
  }

  TempDir dir;

 private:
  std::string program_ = testing::ProgramBesideTest("asphalt");
};

TEST_F(CallGuardTest, AHangUpDuringAPauseEndsTheCallAtOnce) {
  struct Case {
    bool on_pty;
    bool signing_up;  // in the pause after "Hang on ...", else in the ANSI request's
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.on_pty ? "pty" : "socket") +
                 (c.signing_up ? ", signing up" : ", ANSI request"));
    Call call = c.on_pty ? OnPtyWithoutSignals("John Doe", 1) : OnSocket("John Doe", 1);
    ASSERT_GT(call.pid, 0);
    ScriptedCaller& caller = *call.caller;
    struct stat before {};
    ASSERT_EQ(stat((dir / "node1/door32.sys").c_str(), &before), 0);
    ASSERT_TRUE(caller.WaitFor(kProbe)) << caller.received();
    if (c.signing_up) {
      const std::vector<std::pair<std::string, std::string>> dialogue = {
          {"", kProbeAnswer},
          {"to Continue", caller.Enter()},
          {"Would you like to play?", "y"},
          {"Which Alias would you like to use? ", "Razor" + caller.Enter()},
          {"is the Alias you want to use?", "Y"},
      };
      for (const auto& [text, keys] : dialogue) {
        ASSERT_TRUE(caller.WaitFor(text)) << text << "\n" << caller.received();
        caller.Type(keys);
      }
      ASSERT_TRUE(caller.WaitFor("Hang on and we'll set up your player!"));
    }
    // The door is in a pause of two seconds now.
    auto hung_up = Steady::now();
    caller.HangUp();
    EXPECT_EQ(testing::WaitForDoor(call.pid, 15000), 0);
    EXPECT_LT(SecondsSince(hung_up), 1.0) << "the door sat out its pause";
    struct stat after {};
    ASSERT_EQ(stat((dir / "node1/door32.sys").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the drop file goes back to the BBS";
    EXPECT_EQ(dir.Read("player.dat"), "") << "the sign-up never finished";
  }
}

TEST_F(CallGuardTest, ACallerWhoStopsReadingIsEndedAsAtTheKeyboardTimeout) {
  AddJohnDoe();
  const std::string players = dir.Read("player.dat");
  Call call = OnSocket("John Doe", 1, {"ASPHALT_SEND_LIMIT=1"}, 4096);
  ASSERT_GT(call.pid, 0);
  ToMainMenu(call);
  // From here on the caller only types (the status page, again and again) and never reads;
  // once its output is stuck the door reads nothing either, so typing must not wait.
  const std::string keys = "c" + call.caller->Enter();
  auto start = Steady::now();
  int code = -1;
  while (SecondsSince(start) < 20) {
    pollfd p{call.fd, POLLOUT, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0) {
      ssize_t n = write(call.fd, keys.data(), keys.size());
      (void)n;  // a part or nothing: the caller types on regardless
    }
    int status = 0;
    if (waitpid(call.pid, &status, WNOHANG) == call.pid) {
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    usleep(20 * 1000);
  }
  if (code == -1) code = testing::WaitForDoor(call.pid, 0);
  EXPECT_EQ(code, 0) << "the door still held the node";
  // Ended by the send limit of one second, then the keyboard timeout's pause of three.
  EXPECT_GE(SecondsSince(start), 1.0);
  EXPECT_EQ(dir.Read("player.dat"), players) << "a keyboard timeout saves nothing";
  std::vector<std::string> lines = SplitLines(dir.Read("node1/door32.sys"), 20);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_TRUE(lines[8] == "45" || lines[8] == "44") << "the drop file went back: " << lines[8];
}

TEST_F(CallGuardTest, TheSamePlayerOnASecondNodeIsSentBackAndTheFirstCallKeepsItsGame) {
  AddJohnDoe();
  const std::string players = dir.Read("player.dat");
  Call first = OnSocket("John Doe", 1);
  ASSERT_GT(first.pid, 0);
  ToMainMenu(first);

  // The name in other letters and with blanks behind is the same player.
  Call second = OnSocket("JOHN DOE  ", 2);
  ASSERT_GT(second.pid, 0);
  ScriptedCaller& s = *second.caller;
  ASSERT_TRUE(s.WaitFor(kProbe));
  s.Type(kProbeAnswer);
  ASSERT_TRUE(s.WaitFor("to Continue"));
  s.Type(s.Enter());
  ASSERT_TRUE(s.WaitFor("You're already playing on another node!")) << s.received();
  ASSERT_TRUE(s.WaitFor("to Continue"));
  s.Type(s.Enter());
  EXPECT_TRUE(s.ReadToEnd());
  EXPECT_EQ(testing::WaitForDoor(second.pid, 15000), 0);
  EXPECT_EQ(s.received().find("hoice:"), std::string::npos) << "never played";
  EXPECT_EQ(dir.Read("player.dat"), players) << "the second call wrote nothing";
  std::vector<std::string> lines = SplitLines(dir.Read("node2/door32.sys"), 20);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_TRUE(lines[8] == "45" || lines[8] == "44") << "its drop file went back: " << lines[8];

  // The first call plays on and quits: its day (the daily reset) is what player.dat keeps.
  ScriptedCaller& f = *first.caller;
  f.Type("q");
  ASSERT_TRUE(f.WaitFor("Would you like to see the Top Ten List?"));
  f.Type("n");
  EXPECT_TRUE(f.ReadToEnd());
  EXPECT_EQ(testing::WaitForDoor(first.pid, 15000), 0);
  std::string saved = dir.Read("player.dat");
  ASSERT_EQ(saved.size(), 150u);
  PlayerRecord p = DecodePlayerRecord(saved);
  EXPECT_NE(TrimRight(p.LastDate), "01-01-2020");
  EXPECT_EQ(p.FightsLeft, 20);

  // The player is free again once the first call is over.
  Call third = OnSocket("John Doe", 2);
  ASSERT_GT(third.pid, 0);
  ToMainMenu(third);
  third.caller->HangUp();
  EXPECT_EQ(testing::WaitForDoor(third.pid, 15000), 0);
}

TEST_F(CallGuardTest, TheResetToolRefusesWhileAPlayerIsInTheGame) {
  AddJohnDoe();
  Call call = OnSocket("John Doe", 1);
  ASSERT_GT(call.pid, 0);
  ToMainMenu(call);
  const std::string wipe = testing::ProgramBesideTest("asphwipe");
  testing::ChildResult refused = testing::RunWithPipes(wipe, dir.path(), "y\n");
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err,
            "asphwipe: a player is in the game right now; nothing was deleted. Run it again "
            "when no call is in progress.\n");
  EXPECT_EQ(refused.out, "") << "no question asked";
  EXPECT_TRUE(dir.Exists("player.dat"));

  call.caller->HangUp();
  EXPECT_EQ(testing::WaitForDoor(call.pid, 15000), 0);
  testing::ChildResult done = testing::RunWithPipes(wipe, dir.path(), "y\n");
  EXPECT_EQ(done.exit_status, 0) << done.err;
  EXPECT_FALSE(dir.Exists("player.dat"));
}

}  // namespace
}  // namespace ak
