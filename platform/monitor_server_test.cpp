/*
 * Runs a real MonitorServer on a temporary game directory and talks to it over its Unix socket
 * from the same thread. Node bundles a server with the screen and status it serves and counts how
 * often the status is asked; Monitor plays the sysop's side, decoding what arrives into statuses,
 * a picture and a refusal. Settle alternates Serve with reads that wait briefly, so tests check
 * the end state without threads. The first tests look at the socket file and its folder, the later
 * ones at what monitors receive and send.
 */
#include "platform/monitor_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "testing/temp_dir.h"

namespace ak {
namespace {

// Returns -1 when nothing accepts at path, which is how the tests tell a stale socket from a live
// one.
int Connect(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  // Keeps only the permission bits, including setuid, setgid and sticky.
  return st.st_mode & 07777;
}

// A door's server with a screen and a status, and monitors connected to it, all in one
// thread: each step serves the monitors and then reads what came to them.
struct Node {
  // dir is declared before server, so the folder exists when server is built from its path, and
  // server is destroyed first, removing its socket before the folder goes.
  testing::TempDir dir;
  MonitorServer server{dir.path()};
  VirtualScreen screen;
  NodeStatus status = [] {
    NodeStatus s;
    s.node = 4;
    s.caller = "John Doe";
    s.minutes_left = 30;
    return s;
  }();
  std::vector<int> keys;
  // Counts calls of the status callback, so a test can show Serve never asks when no monitor is
  // there.
  int status_asked = 0;

  void Serve() {
    server.Serve(
        screen,
        [this] {
          ++status_asked;
          return status;
        },
        keys);
  }

  struct Monitor {
    int fd = -1;
    MessageReader reader;
    std::vector<NodeStatus> statuses;
    ScreenPicture picture;
    // Screen messages applied to picture, to count how many updates arrived.
    int screens = 0;
    // Payload of a refusal message; empty when none came.
    std::string refused;
    // Set when a read returns 0, the server having closed the connection.
    bool closed = false;
  };

  Monitor Attach(bool watch) {
    Monitor m;
    m.fd = Connect(server.socket_path());
    EXPECT_GE(m.fd, 0);
    // Without the watch message the monitor only gets status messages.
    if (watch) Send(m, EncodeMessage(MonitorMessage::kWatch, ""));
    return m;
  }

  void Send(Monitor& m, const std::string& bytes) {
    ASSERT_EQ(send(m.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // Serves and reads until nothing more comes for a moment.
  void Settle(std::initializer_list<Monitor*> monitors) {
    // At most 20 rounds; each round waits up to 20 ms per monitor for data.
    for (int round = 0; round < 20; ++round) {
      Serve();
      bool any = false;
      for (Monitor* m : monitors) {
        char buf[65536];
        pollfd p{m->fd, POLLIN, 0};
        // A monitor with nothing to read within 20 ms is skipped this round.
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = recv(m->fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) m->closed = true;
        if (n <= 0) continue;
        any = true;
        m->reader.Append(std::string_view(buf, static_cast<size_t>(n)));
        MonitorMessage t;
        std::string payload;
        while (m->reader.Next(t, payload)) {
          if (t == MonitorMessage::kStatus) m->statuses.push_back(*DecodeStatus(payload));
          if (t == MonitorMessage::kScreen) {
            EXPECT_TRUE(ApplyScreenChanges(payload, m->picture));
            ++m->screens;
          }
          if (t == MonitorMessage::kRefused) m->refused = payload;
        }
      }
      // The first rounds always run, giving the server time to accept, read the watch and answer
      // before an empty round ends the loop; with no monitors it serves three times and stops.
      if (!any && round > 1) return;
    }
  }
};

TEST(MonitorServer, SocketIsTheDoorUsersOnlyAndGoesAwayWithTheDoor) {
  testing::TempDir dir;
  std::string socket;
  {
    MonitorServer s(dir.path());
    ASSERT_TRUE(s.Listen(7)) << s.error();
    socket = s.socket_path();
    // Node 7's socket sits at nodes/7 in the game directory.
    EXPECT_EQ(socket, dir / "nodes/7");
    EXPECT_EQ(ModeOf(dir / "nodes"), 0700u);
    struct stat st {};
    ASSERT_EQ(lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Listen binds under a umask of 0177, so the socket is 0600 from the start.
    EXPECT_EQ(ModeOf(socket) & 0777, 0600u);
  }
  // The destructor removes the socket because its device and inode still match the one it made.
  EXPECT_FALSE(dir.Exists("nodes/7"));
}

TEST(MonitorServer, AWideOpenNodesFolderIsClosedAgain) {
  testing::TempDir dir;
  mkdir((dir / "nodes").c_str(), 0777);
  // chmod after mkdir makes the folder really 0777, whatever the process umask.
  chmod((dir / "nodes").c_str(), 0777);
  MonitorServer s(dir.path());
  ASSERT_TRUE(s.Listen(1)) << s.error();
  // Listen tightens a folder of its own user that has group or other bits back to 0700 instead of
  // refusing it.
  EXPECT_EQ(ModeOf(dir / "nodes"), 0700u);
}

TEST(MonitorServer, StaleSocketIsReplacedButALiveDoorKeepsItsNode) {
  testing::TempDir dir;
  {
    // A door that died: its socket file stays, with nobody listening on it.
    MonitorServer dead(dir.path());
    ASSERT_TRUE(dead.Listen(2));
    int fd = Connect(dead.socket_path());
    ASSERT_GE(fd, 0);
    close(fd);
    // A second hard link keeps the socket's inode when the destructor unlinks nodes/2; renaming it
    // back leaves a socket file with no listener.
    link((dir / "nodes/2").c_str(), (dir / "nodes/2.kept").c_str());
  }
  rename((dir / "nodes/2.kept").c_str(), (dir / "nodes/2").c_str());
  ASSERT_TRUE(dir.Exists("nodes/2"));
  // Connecting to a socket file nobody listens on is refused, which SomeoneListens treats as
  // stale.
  ASSERT_LT(Connect(dir / "nodes/2"), 0) << "the left-behind socket should refuse";

  MonitorServer alive(dir.path());
  ASSERT_TRUE(alive.Listen(2)) << alive.error();
  int fd = Connect(dir / "nodes/2");
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);

  MonitorServer second(dir.path());
  // This socket answers, so Listen must not unlink it and reports the node as taken.
  EXPECT_FALSE(second.Listen(2));
  EXPECT_NE(second.error().find("another door"), std::string::npos) << second.error();
  fd = Connect(dir / "nodes/2");
  EXPECT_GE(fd, 0) << "the live door's socket was taken away";
  if (fd >= 0) close(fd);
}

TEST(MonitorServer, AFileThatIsNotASocketIsLeftAlone) {
  testing::TempDir dir;
  mkdir((dir / "nodes").c_str(), 0700);
  dir.Write("nodes/3", "keep me");
  MonitorServer s(dir.path());
  // Only a socket file is ever replaced; with a regular file in the way, bind fails and the file
  // is kept.
  EXPECT_FALSE(s.Listen(3));
  EXPECT_EQ(dir.Read("nodes/3"), "keep me");
}

TEST(MonitorServer, ListingGetsTheStatusWithoutAnyScreen) {
  Node n;
  ASSERT_TRUE(n.server.Listen(4));
  n.status.alias = "Razor";
  n.status.screen_file = "main.ans";
  // A non-zero idle time still reaches the monitor in the first status, since only later statuses
  // are compared without it.
  n.status.idle_seconds = 12;
  Node::Monitor m = n.Attach(false);
  n.Settle({&m});
  ASSERT_EQ(m.statuses.size(), 1u);
  EXPECT_EQ(m.statuses[0], n.status);
  EXPECT_EQ(m.screens, 0);
  close(m.fd);
  // With no monitor left to read, Serve still runs, reads end of stream from the closed connection
  // and drops it.
  n.Settle({});
  EXPECT_EQ(n.server.monitors(), 0u) << "a monitor that went away is dropped";
}

TEST(MonitorServer, WatchersGetThePictureAndItsChanges) {
  Node n;
  ASSERT_TRUE(n.server.Listen(4));
  n.screen.Write("\x1b[2J\x1b[1;33mWelcome\x1b[24;1H\x1b[0;30;47mstatus");
  // Two watchers check that each client keeps its own last picture.
  Node::Monitor a = n.Attach(true), b = n.Attach(true);
  n.Settle({&a, &b});
  EXPECT_EQ(a.picture, PictureOf(n.screen));
  EXPECT_EQ(b.picture, PictureOf(n.screen));

  n.screen.Write("\x1b[5;5Hmore");
  // A minute change is news, so a second status comes along with the screen changes.
  n.status.minutes_left = 35;
  n.Settle({&a, &b});
  EXPECT_EQ(a.picture, PictureOf(n.screen));
  EXPECT_EQ(b.picture, PictureOf(n.screen));
  ASSERT_EQ(a.statuses.size(), 2u);
  EXPECT_EQ(a.statuses[1].minutes_left, 35);

  // Only the idle count moving is not news; an unchanged screen sends nothing.
  int screens = a.screens;
  n.status.idle_seconds = 40;
  n.Settle({&a});
  EXPECT_EQ(a.statuses.size(), 2u);
  EXPECT_EQ(a.screens, screens);
  close(a.fd);
  close(b.fd);
}

TEST(MonitorServer, KeysArriveInOrderAndTheShellAndDisplayKeysStayAtTheDoor) {
  Node n;
  ASSERT_TRUE(n.server.Listen(4));
  Node::Monitor m = n.Attach(true);
  std::string keys;
  for (int k : std::vector<int>{kKeyUp, kKeyF5, 'h', kKeyF9, kKeyF10, kKeyEsc, kKeyAltX})
    keys += EncodeMessage(MonitorMessage::kKey, EncodeKey(k));
  // All seven key messages go in one send, so the server must split them out of one read.
  n.Send(m, keys);
  n.Settle({&m});
  // F5 and F9 are dropped by the server; every other key keeps its order.
  EXPECT_EQ(n.keys, (std::vector<int>{kKeyUp, 'h', kKeyF10, kKeyEsc, kKeyAltX}));
  close(m.fd);
}

TEST(MonitorServer, AnotherUserIsRefusedWithAReason) {
  Node n;
  ASSERT_TRUE(n.server.Listen(4));
  // Set after Listen but before Serve accepts the connection, so this monitor seems to belong to
  // another user.
  n.server.peer_uid = [](int) -> int64_t { return geteuid() + 1; };
  Node::Monitor m = n.Attach(true);
  // The refused connection is closed without being read, so this key must never reach keys.
  n.Send(m, EncodeMessage(MonitorMessage::kKey, EncodeKey(kKeyF8)));
  n.Settle({&m});
  EXPECT_NE(m.refused.find("not allowed"), std::string::npos);
  EXPECT_TRUE(m.statuses.empty());
  EXPECT_TRUE(m.closed);
  EXPECT_TRUE(n.keys.empty()) << "a refused monitor's keys reached the door";
  EXPECT_EQ(n.server.monitors(), 0u);
  close(m.fd);
}

TEST(MonitorServer, AMonitorThatNeverReadsNeverBlocksAndCatchesUpInOneMessage) {
  Node n;
  ASSERT_TRUE(n.server.Listen(4));
  Node::Monitor stuck = n.Attach(true);
  int small = 1024;
  // A tiny receive buffer on the monitor's side makes the server's sends back up after a few
  // messages.
  setsockopt(stuck.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  n.Serve();
  // Two serves give the server time to take the connection and its watch message before the flood.
  n.Serve();
  // Thousands of screenfuls while the monitor reads nothing: every Serve returns at once.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3000; ++i) {
    // Each step rewrites one of rows 1 to 23 with a full line of one letter, so nearly every Serve
    // has changes to send.
    n.screen.Write("\x1b[" + std::to_string(i % 23 + 1) + ";1H" + std::string(80, 'a' + i % 26));
    n.Serve();
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 3000 serves only take this long if sends wait for the monitor.
  EXPECT_LT(took, 5.0);
  EXPECT_EQ(n.server.monitors(), 1u);
  // Stuck, it is no reason to wake the door: serving it again moves nothing.
  const uint64_t progress = n.server.progress();
  n.Serve();
  EXPECT_EQ(n.server.progress(), progress);
  // Now it reads: it ends with the door's picture.
  n.Settle({&stuck});
  EXPECT_EQ(stuck.picture, PictureOf(n.screen));
  // What the socket buffer took before it filled, then one message with everything since.
  EXPECT_LT(stuck.screens, 1000) << "the skipped screens were queued instead of folded";
  close(stuck.fd);
}

TEST(MonitorServer, WithoutMonitorsTheStatusIsNeverComputed) {
  Node n;
  ASSERT_TRUE(n.server.Listen(4));
  // Serve returns right after Accept when there are no clients, so neither the callback nor
  // progress moves.
  for (int i = 0; i < 100; ++i) n.Serve();
  EXPECT_EQ(n.status_asked, 0);
  EXPECT_EQ(n.server.progress(), 0u);
}

}  // namespace
}  // namespace ak
