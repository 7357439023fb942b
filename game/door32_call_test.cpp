// A whole call as today's BBS software makes it: a caller's telnet client on a real TCP
// socket, the asphalt program started with the path of a DOOR32.SYS that names the socket it
// inherits, and the rest of the configuration from asphalt.cfg in the game directory. The
// caller answers the ANSI request, signs up and quits; the door writes the drop file back.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dropfiles/records.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using namespace std::string_literals;
using Steady = std::chrono::steady_clock;

// The telnet client's end of the connection: waits for texts, types keys.
class TelnetClient {
 public:
  explicit TelnetClient(int fd) : fd_(fd) {}
  // Waits until `text` has arrived after what earlier waits used up; false after 15 seconds.
  bool WaitFor(const std::string& text) {
    auto end = Steady::now() + std::chrono::seconds(15);
    for (;;) {
      size_t at = received_.find(text, mark_);
      if (at != std::string::npos) {
        mark_ = at + text.size();
        return true;
      }
      if (!ReadSome(end)) return false;
    }
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Reads until the door closes the connection (true) or 15 seconds passed.
  bool ReadToEnd() {
    auto end = Steady::now() + std::chrono::seconds(15);
    while (ReadSome(end)) {
    }
    return closed_;
  }
  const std::string& received() const { return received_; }

 private:
  bool ReadSome(Steady::time_point end) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now()).count());
    if (left <= 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(buf, static_cast<size_t>(n));
    return true;
  }
  int fd_;
  std::string received_;
  size_t mark_ = 0;
  bool closed_ = false;
};

int WaitForChild(pid_t pid) {
  auto end = Steady::now() + std::chrono::seconds(15);
  int status = 0;
  while (Steady::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(Door32Call, TelnetCallerOnTheInheritedSocketSignsUpAndQuits) {
  const std::string program = testing::ProgramBesideTest("asphalt");
  struct stat st {};
  ASSERT_EQ(stat(program.c_str(), &st), 0) << program << " is missing: build asphalt_program";
  signal(SIGPIPE, SIG_IGN);

  testing::TempDir dir;
  for (const auto& e : std::filesystem::directory_iterator(testing::SourceDir() + "/data")) {
    std::filesystem::copy_file(e.path(), dir / e.path().filename().string());
  }
  // Line 1 is not used when the drop file is named on the command line.
  dir.Write("asphalt.cfg",
            "/nowhere/DOOR.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n20\r\n3\r\n3\r\n3\r\n3\r\n");

  // The BBS's side: a listening socket on the loopback address, the caller connected to it.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int node = accept(listener, nullptr, nullptr);  // inheritable, as the BBS passes it
  ASSERT_GE(node, 0);
  close(listener);

  const std::string door32 = "2\r\n" + std::to_string(node) +
                             "\r\n38400\r\nTest BBS 1.0\r\n7\r\nJohn Doe\r\nJD\r\n30\r\n45\r\n1\r\n3\r\n";
  const std::string dropPath = dir.Write("node3/door32.sys", door32);
  struct stat before {};
  ASSERT_EQ(stat(dropPath.c_str(), &before), 0);

  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execl(program.c_str(), "asphalt", dropPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  close(node);

  TelnetClient caller(client);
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
  EXPECT_EQ(WaitForChild(pid), 0);
  close(client);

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

}  // namespace
}  // namespace ak
