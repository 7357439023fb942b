// A whole door process on real descriptors: a forked child starts the door on a socket pair,
// a pty or a pty standing in for the serial device, talks with the test through it, and
// ends. Whatever moment the far end goes away, the door must end with exit code 0 and the
// drop file written back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "dropfiles/records.h"
#include "kit/door.h"
#include "platform/errors.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using namespace std::string_literals;
using Steady = std::chrono::steady_clock;

std::string DoorSysFixture() {
  std::ifstream in(testing::SourceDir() + "/dropfiles/testdata/DOOR.SYS", std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The door as the game drives it, cut down to what these tests need: start, a greeting, an
// optional large screen, then echo every key until "q" quits. The clock is a fake one
// that moves five minutes on, so the drop file is written back with 25 of the 30 minutes.
int RunDoorInChild(const std::string& dir, const std::string& tail, bool big_screen) {
  int code = 99;
  {
    FakeClock clock({2026, 12, 12, 14, 0, 0});
    ScriptedRandom random;
    Console console;
    Files files(dir);
    Platform p{clock, random, console, files, nullptr};
    Door door(p);
    door.cs().ProgramName = "Asphalt Kings";
    try {
      door.OpenDoor(tail);
      clock.Advance(5 * 60);
      door.RefreshStatusLine();
      door.DisplayText(std::string_view("Welcome"), 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
      if (big_screen) {
        for (int i = 0; i < 4000; ++i) door.SendToCaller(std::string(79, 'x') + "\r\n");
      }
      for (;;) {
        Transport& t = *p.transport;
        if (t.CarrierLost()) door.HandleCarrierLoss();
        if (!t.CharWaiting()) {
          t.Flush();
          pollfd fds[2] = {{t.WaitFd(), POLLIN, 0}, {t.WakeFd(), POLLIN, 0}};
          poll(fds, 2, 1000);
          continue;
        }
        int c = t.ReadChar();
        if (c == 'q') door.ExitDoor("Y");
        door.SendToCaller(std::string(1, static_cast<char>(c)));
      }
    } catch (const ProgramExit& e) {
      code = e.code();
    } catch (...) {
      code = 98;
    }
  }  // the door hands the port back here
  return code;
}

// The exit code of the child, or -1 when it had to be killed after `seconds`.
int WaitForChild(pid_t pid, double seconds = 10) {
  auto end = Steady::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (Steady::now() < end) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Reads from fd until `want` has arrived (true) or two seconds passed.
bool ReadUntil(int fd, const std::string& want, std::string& got) {
  auto end = Steady::now() + std::chrono::seconds(2);
  while (got.find(want) == std::string::npos) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    end - Steady::now())
                                    .count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

class StreamDoorTest : public ::testing::Test {
 protected:
  StreamDoorTest() {
    dir.Write("DOOR.SYS", DoorSysFixture());
    dir.Write("door.cfg", dir / "DOOR.SYS" + "\r\nAsphalt Jungle\r\nSam\r\nSysop\r\n");
    signal(SIGPIPE, SIG_IGN);
  }

  // Forks the door. `stdio_fd` (when not -1) becomes its standard input and output; every
  // descriptor in `close_in_child` is closed there, so the test's end is the only far end.
  pid_t Start(const std::string& switches, int stdio_fd, std::initializer_list<int> close_in_child,
              const char* device = nullptr, bool big_screen = false) {
    std::string tail = dir / "door.cfg" + " " + switches;
    pid_t pid = fork();
    if (pid == 0) {
      for (int fd : close_in_child) close(fd);
      if (stdio_fd >= 0) {
        dup2(stdio_fd, 0);
        dup2(stdio_fd, 1);
        close(stdio_fd);
      }
      if (device != nullptr) setenv("ASPHALT_DEVICE", device, 1);
      _exit(RunDoorInChild(dir.path(), tail, big_screen));
    }
    return pid;
  }

  // The drop file came back with the time the caller has left.
  void ExpectDropFileWrittenBack() {
    std::vector<std::string> lines = SplitLines(dir.Read("DOOR.SYS"), 100);
    ASSERT_GT(lines.size(), 19u);
    EXPECT_EQ(lines[18], "25");
  }

  testing::TempDir dir;
};

// ---- /SOCKET:n ----

struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~SocketPair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void Close(int i) {
    if (fd[i] >= 0) close(fd[i]);
    fd[i] = -1;
  }
  int fd[2] = {-1, -1};
};

TEST_F(StreamDoorTest, SocketCallerTalksTelnetAndQuits) {
  SocketPair sp;
  int door_fd = sp.fd[0], far = sp.fd[1];
  pid_t pid = Start("/SOCKET:" + std::to_string(door_fd), -1, {far});
  sp.Close(0);
  std::string got;
  ASSERT_TRUE(ReadUntil(far, "Welcome\r\n", got)) << got;
  EXPECT_EQ(got, "\xFF\xFB\x01\xFF\xFB\x03" "Welcome\r\n") << "the offer of ECHO and SGA first";

  WriteAll(far, "\xFF\xFD\x01\xFF\xFD\x18" "a\xFF\xFF" "b\r"s + '\0');
  got.clear();
  ASSERT_TRUE(ReadUntil(far, "a\xFF\xFF" "b\r", got)) << got;
  EXPECT_EQ(got, "\xFF\xFC\x18" "a\xFF\xFF" "b\r")
      << "DO ECHO agrees with the offer, DO TERMINAL-TYPE is refused, then the echo with 0xFF "
         "doubled";

  WriteAll(far, "q");
  got.clear();
  ASSERT_TRUE(ReadUntil(far, "reloads.", got));
  EXPECT_EQ(got.substr(0, 3), "\0\r\n"s) << "the NUL owed after the bare CR comes first";
  EXPECT_EQ(WaitForChild(pid), 0);
  ExpectDropFileWrittenBack();
}

TEST_F(StreamDoorTest, SocketFarEndClosingAtAnyMomentEndsWithCodeZeroAndTheDropFile) {
  enum Moment { kBeforeStart, kAfterGreeting, kDuringLargeScreen, kDuringGoodbye, kSighup, kSigterm };
  for (Moment m : {kBeforeStart, kAfterGreeting, kDuringLargeScreen, kDuringGoodbye, kSighup,
                   kSigterm}) {
    SCOPED_TRACE(m);
    dir.Write("DOOR.SYS", DoorSysFixture());
    SocketPair sp;
    int door_fd = sp.fd[0], far = sp.fd[1];
    if (m == kBeforeStart) sp.Close(1);
    pid_t pid = Start("/SOCKET:" + std::to_string(door_fd), -1, {far}, nullptr,
                      m == kDuringLargeScreen);
    sp.Close(0);
    std::string got;
    switch (m) {
      case kBeforeStart:
        break;
      case kAfterGreeting:
        ASSERT_TRUE(ReadUntil(far, "Welcome", got));
        sp.Close(1);
        break;
      case kDuringLargeScreen:
        ASSERT_TRUE(ReadUntil(far, "xxxx", got));
        sp.Close(1);
        break;
      case kDuringGoodbye:
        ASSERT_TRUE(ReadUntil(far, "Welcome", got));
        WriteAll(far, "q");
        sp.Close(1);
        break;
      case kSighup:
      case kSigterm:
        ASSERT_TRUE(ReadUntil(far, "Welcome", got));
        kill(pid, m == kSighup ? SIGHUP : SIGTERM);
        break;
    }
    auto start = Steady::now();
    EXPECT_EQ(WaitForChild(pid), 0);
    if (m == kSighup || m == kSigterm) {
      EXPECT_LT(std::chrono::duration<double>(Steady::now() - start).count(), 1.0)
          << "a hang-up signal is handled within a second";
    }
    ExpectDropFileWrittenBack();
  }
}

// ---- /STDIO ----

TEST_F(StreamDoorTest, StdioOnAPtyIsRawAndRestoredWhenTheDoorEnds) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  ASSERT_NE(before.c_lflag & ECHO, 0u);
  pid_t pid = Start("/STDIO", slave, {master});
  std::string got;
  ASSERT_TRUE(ReadUntil(master, "Welcome\r\n", got));
  EXPECT_EQ(got, "Welcome\r\n") << "no output processing: CR LF goes as sent";
  // One key, no Enter: a raw terminal hands it over at once, and only the door echoes it.
  WriteAll(master, "z");
  got.clear();
  ASSERT_TRUE(ReadUntil(master, "z", got));
  EXPECT_EQ(got, "z");
  WriteAll(master, "q");
  got.clear();
  EXPECT_TRUE(ReadUntil(master, "reloads. \r\n", got)) << got;
  EXPECT_EQ(WaitForChild(pid), 0);
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  ExpectDropFileWrittenBack();
  close(master);
  close(slave);
}

TEST_F(StreamDoorTest, StdioPtyHangUpAndSocketPairClosedEndTheCall) {
  {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t pid = Start("/STDIO", slave, {master});
    close(slave);
    std::string got;
    ASSERT_TRUE(ReadUntil(master, "Welcome", got));
    close(master);
    EXPECT_EQ(WaitForChild(pid), 0);
    ExpectDropFileWrittenBack();
  }
  dir.Write("DOOR.SYS", DoorSysFixture());
  {
    SocketPair sp;
    pid_t pid = Start("/STDIO", sp.fd[0], {sp.fd[1]});
    sp.Close(0);
    std::string got;
    ASSERT_TRUE(ReadUntil(sp.fd[1], "Welcome", got));
    WriteAll(sp.fd[1], "\xFF\xFD\x01");
    got.clear();
    ASSERT_TRUE(ReadUntil(sp.fd[1], "\xFF\xFD\x01", got)) << "no telnet without /TELNET";
    sp.Close(1);
    EXPECT_EQ(WaitForChild(pid), 0);
    ExpectDropFileWrittenBack();
  }
}

// ---- a pty standing in for the serial device ----

TEST_F(StreamDoorTest, PtyThroughAsphaltDeviceIsTheSerialPort) {
  for (bool hang_up : {false, true}) {
    SCOPED_TRACE(hang_up);
    dir.Write("DOOR.SYS", DoorSysFixture());
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios before{};
    tcgetattr(slave, &before);
    before.c_cflag |= HUPCL;  // hangs up when closed, as Linux sets serial ports up
    tcsetattr(slave, TCSANOW, &before);
    pid_t pid = Start("", -1, {master, slave}, name);
    std::string got;
    ASSERT_TRUE(ReadUntil(master, "Welcome\r\n", got));
    WriteAll(master, "k");
    got.clear();
    ASSERT_TRUE(ReadUntil(master, "k", got));
    EXPECT_EQ(got, "k");
    if (hang_up) {
      close(master);
      master = -1;
    } else {
      WriteAll(master, "q");
    }
    EXPECT_EQ(WaitForChild(pid), 0);
    if (!hang_up) {
      termios after{};
      tcgetattr(slave, &after);
      EXPECT_EQ(after.c_lflag, before.c_lflag) << "the port is handed back as it was";
      EXPECT_EQ(after.c_iflag, before.c_iflag);
      // ... except that closing it does not hang up on the caller, who goes back to the BBS
      // with the carrier.
      EXPECT_EQ(after.c_cflag, before.c_cflag & ~static_cast<tcflag_t>(HUPCL));
    }
    ExpectDropFileWrittenBack();
    if (master >= 0) close(master);
    close(slave);
  }
}

}  // namespace
}  // namespace ak
