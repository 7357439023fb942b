// asphmon against real doors: a caller on a pty (/STDIO) and one on an inherited socket
// (/SOCKET:n), each a real asphalt process in one game directory. The listing names both;
// attached in a terminal (tmux stands in for the sysop's), asphmon shows the caller's screen
// cell for cell and the sysop's keys act on the call.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "testing/child_process.h"
#include "testing/door_call.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using Steady = std::chrono::steady_clock;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = nl + 1;
  }
  return out;
}

// DOOR32.SYS: comm type, handle, speed, BBS, record, real name, alias, security, minutes,
// emulation, node.
std::string Door32(int commType, int handle, const std::string& name, int node) {
  return std::to_string(commType) + "\r\n" + std::to_string(handle) +
         "\r\n38400\r\nTest BBS\r\n7\r\n" + name + "\r\n" + name + "\r\n30\r\n45\r\n1\r\n" +
         std::to_string(node) + "\r\n";
}

// The CP437 byte of a glyph as the monitor's terminal shows it.
uint8_t Cp437Of(char32_t cp) {
  static const std::map<char32_t, uint8_t> table = [] {
    std::map<char32_t, uint8_t> t;
    for (int b = 255; b >= 0; --b) t[Cp437ToUnicode(static_cast<unsigned char>(b))] = static_cast<uint8_t>(b);
    t[U' '] = ' ';
    return t;
  }();
  auto it = table.find(cp);
  return it == table.end() ? '?' : it->second;
}

// The cells of a pane as `tmux capture-pane -p -e -N` prints them: UTF-8 text with SGR
// sequences, one line per row.
std::vector<std::vector<Cell>> PaneCells(const std::string& capture) {
  std::vector<std::vector<Cell>> rows;
  // The colours go on from one line to the next.
  int fg = 7, bg = 0;
  bool bold = false, blink = false;
  for (const std::string& line : Lines(capture)) {
    std::vector<Cell> row;
    size_t i = 0;
    while (i < line.size()) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = line.find('m', i);
        std::vector<int> params;
        std::string num;
        for (size_t k = i + 2; k <= end; ++k) {
          if (line[k] == ';' || line[k] == 'm') {
            params.push_back(num.empty() ? 0 : std::atoi(num.c_str()));
            num.clear();
          } else {
            num.push_back(line[k]);
          }
        }
        for (size_t k = 0; k < params.size(); ++k) {
          int p = params[k];
          if (p == 0) fg = 7, bg = 0, bold = blink = false;
          else if (p == 1) bold = true;
          else if (p == 5) blink = true;
          else if (p == 22) bold = false;
          else if (p == 25) blink = false;
          else if (p >= 30 && p <= 37) fg = p - 30;
          else if (p == 39) fg = 7;
          else if (p >= 40 && p <= 47) bg = p - 40;
          else if (p == 49) bg = 0;
          else if (p >= 90 && p <= 97) fg = p - 90 + 8;
          else if (p >= 100 && p <= 107) bg = p - 100;
          else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            (p == 38 ? fg : bg) = params[k + 2] & (p == 38 ? 15 : 7);
            k += 2;
          }
        }
        i = end + 1;
        continue;
      }
      char32_t cp = c;
      size_t len = 1;
      if (c >= 0xF0) cp = c & 0x07, len = 4;
      else if (c >= 0xE0) cp = c & 0x0F, len = 3;
      else if (c >= 0xC0) cp = c & 0x1F, len = 2;
      for (size_t k = 1; k < len && i + k < line.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
      i += len;
      // Shown bright as bold where the terminal has 8 colours; ANSI colour numbers to PC ones.
      static const int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      int f = kAnsiToPc[fg & 7] | (fg & 8) | (bold ? 8 : 0);
      row.push_back(Cell{Cp437Of(cp), static_cast<uint8_t>((blink ? 0x80 : 0) |
                                                             (kAnsiToPc[bg & 7] << 4) | f)});
    }
    rows.push_back(row);
  }
  return rows;
}

class MonitorCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    setenv("LANG", "C.UTF-8", 1);
    asphalt_ = testing::ProgramBesideTest("asphalt");
    asphmon_ = testing::ProgramBesideTest("asphmon");
    struct stat st {};
    ASSERT_EQ(stat(asphalt_.c_str(), &st), 0) << "build asphalt_program";
    ASSERT_EQ(stat(asphmon_.c_str(), &st), 0) << "build asphmon_program";
    for (const auto& e : std::filesystem::directory_iterator(testing::SourceDir() + "/data")) {
      if (e.path().filename() == "README.md") continue;
      std::filesystem::copy_file(e.path(), dir_ / e.path().filename().string());
    }
    dir_.Write("asphalt.cfg",
               "/nowhere/DOOR32.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n20\r\n3\r\n3\r\n3\r\n3\r\n");
  }

  void TearDown() override {
    if (!tmux_socket_.empty()) Tmux({"kill-server"});
    // The scripted callers own (and close) the callers' ends.
    for (testing::DoorCall& c : calls_) {
      if (c.pid > 0) testing::WaitForDoor(c.pid, 100);  // still running: killed
    }
  }

  // The caller on a pty, the door on /STDIO.
  testing::DoorCall& StartOnPty(int node, const std::string& name) {
    std::string drop = dir_.Write("node" + std::to_string(node) + "/door32.sys",
                                  Door32(0, 0, name, node));
    calls_.push_back(testing::StartDoor({.argv = {asphalt_, drop, "/STDIO"}, .cwd = dir_.path()}));
    return calls_.back();
  }

  // The caller on a socket the door inherits, named in DOOR32.SYS.
  testing::DoorCall& StartOnSocket(int node, const std::string& name) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    std::string drop = dir_.Write("node" + std::to_string(node) + "/door32.sys",
                                  Door32(2, sv[1], name, node));
    testing::DoorCall call = testing::StartDoor(
        {.argv = {asphalt_, drop, "/SOCKET:" + std::to_string(sv[1])},
         .cwd = dir_.path(),
         .streams = testing::DoorLaunch::Streams::kNull,
         .inherit = {sv[1]}});
    close(sv[1]);
    call.caller_fd = sv[0];
    calls_.push_back(call);
    return calls_.back();
  }

  testing::ChildResult Monitor(const std::vector<std::string>& args,
                               testing::ChildOptions options = {}) {
    options.args = {"--dir", dir_.path()};
    options.args.insert(options.args.end(), args.begin(), args.end());
    return testing::RunWithPipes(asphmon_, "/", "", options);
  }

  std::string Tmux(std::vector<std::string> args) {
    testing::ChildOptions o;
    o.args = {"-S", tmux_socket_};
    o.args.insert(o.args.end(), args.begin(), args.end());
    return testing::RunWithPipes("/usr/bin/tmux", dir_.path(), "", o).out;
  }

  // asphmon attached to `node` in a new 80 x 26 terminal; with `alone`, asphmon is the
  // window's process itself (its pid is the pane's), otherwise the window stays after it.
  void AttachInTerminal(int node, const std::string& window, bool alone = false) {
    if (tmux_socket_.empty()) {
      tmux_socket_ = dir_ / "tmux.sock";
      Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "sysop", "-x", "80", "-y", "26"});
    }
    Tmux({"new-window", "-t", "sysop", "-n", window,
          (alone ? "exec " : "") + asphmon_ + " --dir " + dir_.path() + " " +
              std::to_string(node) + (alone ? "" : "; echo asphmon-exit=$?; sleep 60")});
    Tmux({"resize-window", "-t", "sysop:" + window, "-x", "80", "-y", "26"});
  }
  std::string Pane(const std::string& window, bool colours = false) {
    std::vector<std::string> args = {"capture-pane", "-p", "-N", "-t", "sysop:" + window};
    if (colours) args.push_back("-e");
    return Tmux(args);
  }
  // Waits until the pane shows `text`.
  bool PaneShows(const std::string& window, const std::string& text, int ms = 8000) {
    auto end = Steady::now() + std::chrono::milliseconds(ms);
    while (Steady::now() < end) {
      if (Pane(window).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Keys(const std::string& window, const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "sysop:" + window};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }

  // The caller's screen: what the caller received, on a screen like the door's own.
  static VirtualScreen CallerScreen(const testing::ScriptedCaller& caller) {
    VirtualScreen v;
    std::string bytes = caller.received();
    std::erase(bytes, '\0');  // a terminal shows nothing for NUL
    v.Write(bytes);
    return v;
  }
  // Reads what the door sends until the caller's screen shows `text`.
  static bool CallerSees(testing::ScriptedCaller& caller, const std::string& text,
                         int ms = 8000) {
    auto end = Steady::now() + std::chrono::milliseconds(ms);
    while (Steady::now() < end) {
      VirtualScreen v = CallerScreen(caller);
      for (int r = 1; r <= 23; ++r)
        if (v.RowText(r).find(text) != std::string::npos) return true;
      caller.WaitForAny({std::string("\x01\x02\x03")}, 100);
    }
    return false;
  }

  testing::TempDir dir_;
  std::string asphalt_, asphmon_, tmux_socket_;
  std::deque<testing::DoorCall> calls_;  // references to its calls stay valid
};

// A socket left behind by a door that was killed.
void LeaveStaleSocket(const std::string& path) {
  mkdir(std::filesystem::path(path).parent_path().c_str(), 0700);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  listen(fd, 1);
  close(fd);
}

TEST_F(MonitorCalls, ListsTheCallsOnAPtyAndASocketByName) {
  LeaveStaleSocket(dir_ / "nodes/2");  // node 2's door died; its new door takes the node
  LeaveStaleSocket(dir_ / "nodes/9");  // nobody on node 9 any more
  testing::DoorCall& pty = StartOnPty(1, "Ann Pty");
  testing::DoorCall& sock = StartOnSocket(2, "Bob Socket");
  testing::ScriptedCaller ann(pty.caller_fd, false), bob(sock.caller_fd, true);
  ASSERT_TRUE(bob.WaitFor("\x1b[6n"));
  bob.Type("\x1b[12;1R");
  testing::CallOutcome out = testing::PlayCall(ann, {.alias = "Razor", .stopAtMenu = true});
  ASSERT_TRUE(out.reachedMenu) << out.failure;
  ASSERT_TRUE(bob.WaitFor("to Continue"));
  bob.Type(bob.Enter());
  ASSERT_TRUE(bob.WaitFor("Would you like to play?"));

  testing::ChildResult list = Monitor({});
  ASSERT_EQ(list.exit_status, 0) << list.err;
  std::vector<std::string> lines = Lines(list.out);
  ASSERT_EQ(lines.size(), 3u) << list.out;
  EXPECT_EQ(lines[0], "Node  Caller                Alias                 Left  Idle  Screen");
  EXPECT_EQ(lines[1].substr(0, 48), "   1  Ann Pty               Razor               ");
  EXPECT_EQ(lines[2].substr(0, 48), "   2  Bob Socket                                ");
  // Minutes left from the drop file (45, or 44 once a minute has turned).
  EXPECT_NE(lines[1].find("  4"), std::string::npos);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 8), "main.ans") << lines[1];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 10), "screen.ans") << lines[2];

  // Both calls go on and end as usual: the listing took nothing from them.
  ann.Type("q");
  EXPECT_TRUE(ann.WaitFor("Top Ten"));
  ann.Type("n");
  bob.Type("n");
  EXPECT_EQ(testing::WaitForDoor(pty.pid, 10000), 0);
  EXPECT_EQ(testing::WaitForDoor(sock.pid, 10000), 0);
  pty.pid = sock.pid = -1;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nodes/1")) << "the door removes its socket";
  EXPECT_EQ(Monitor({}).out, "No node is in use.\n");
}

TEST_F(MonitorCalls, WatchingShowsTheCallersScreenAndTheSysopsKeysAct) {
  struct stat st {};
  if (stat("/usr/bin/tmux", &st) != 0) GTEST_SKIP() << "tmux is not installed (make deps)";
  testing::DoorCall& pty = StartOnPty(1, "Ann Pty");
  testing::ScriptedCaller ann(pty.caller_fd, false);
  ASSERT_TRUE(ann.WaitFor("\x1b[6n"));
  ann.Type("\x1b[12;1R");
  ASSERT_TRUE(ann.WaitFor("to Continue"));
  ann.Type("\r");
  ASSERT_TRUE(ann.WaitFor("Would you like to play?"));
  ann.WaitForAny({"\x01\x02"}, 300);  // the rest of the screen

  AttachInTerminal(1, "a");
  ASSERT_TRUE(PaneShows("a", "Would you like to play?")) << Pane("a");
  // Rows 1-23 are the caller's screen, cell for cell: glyphs and colours.
  {
    VirtualScreen caller = CallerScreen(ann);
    std::vector<std::vector<Cell>> cells = PaneCells(Pane("a", true));
    ASSERT_GE(cells.size(), 26u);
    int differ = 0;
    for (int r = 1; r <= 23; ++r) {
      ASSERT_GE(cells[r - 1].size(), 80u) << "row " << r;
      for (int c = 1; c <= 80; ++c) {
        Cell shown = cells[r - 1][c - 1], want = caller.At(r, c);
        // A terminal keeps no foreground for a blank: blanks compare by background only.
        if (want.ch == ' ' || want.ch == 0 || want.ch == 255) {
          want = Cell{' ', static_cast<uint8_t>(want.attr & 0x70)};
          shown = Cell{shown.ch, static_cast<uint8_t>(shown.attr & 0x70)};
        }
        if (!(shown == want) && ++differ < 5) {
          ADD_FAILURE() << "row " << r << " col " << c << ": monitor "
                        << int(cells[r - 1][c - 1].ch) << "/" << int(cells[r - 1][c - 1].attr)
                        << ", caller " << int(caller.At(r, c).ch) << "/"
                        << int(caller.At(r, c).attr);
        }
      }
    }
    EXPECT_EQ(differ, 0) << Pane("a", true);
    EXPECT_NE(Pane("a").find("Ctrl-] detach"), std::string::npos);
  }

  // Up: five more minutes on the status line at once.
  std::vector<std::string> pane = Lines(Pane("a"));
  ASSERT_GE(pane.size(), 25u);
  std::string status = pane[24];
  int before = std::atoi(status.substr(69, 4).c_str());
  ASSERT_GT(before, 40) << status;
  Keys("a", {"Up"});
  ASSERT_TRUE(PaneShows("a", std::to_string(before + 5) + " ")) << Pane("a");
  pane = Lines(Pane("a"));
  ASSERT_GE(pane.size(), 25u);
  EXPECT_EQ(std::atoi(pane[24].substr(69, 4).c_str()), before + 5);

  // F10: a chat; what the sysop types reaches the caller; Esc ends it.
  Keys("a", {"F10"});
  ASSERT_TRUE(CallerSees(ann, "Sysop CHAT active at"));
  Keys("a", {"-l", "hello from the sysop"});
  Keys("a", {"Enter"});
  EXPECT_TRUE(CallerSees(ann, "hello from the sysop"));
  ann.Type("hi sysop\r");
  EXPECT_TRUE(PaneShows("a", "hi sysop")) << "the caller's side of the chat reaches the monitor";
  Keys("a", {"Escape"});
  ASSERT_TRUE(CallerSees(ann, "Sysop CHAT ended at"));
  ann.Type("\r");  // the door's "press Enter" after the chat
  EXPECT_TRUE(CallerSees(ann, "Would you like to play?")) << "the screen comes back";

  // Detaching leaves the call as it was: the caller goes on signing up.
  Keys("a", {"C-]"});
  EXPECT_TRUE(PaneShows("a", "detached from node 1; the call goes on."));
  EXPECT_TRUE(PaneShows("a", "asphmon-exit=0"));
  ann.Type("y");
  ASSERT_TRUE(ann.WaitFor("Which Alias would you like to use?"));

  // A monitor killed outright: the call goes on too.
  AttachInTerminal(1, "b", true);
  ASSERT_TRUE(PaneShows("b", "Which Alias")) << Pane("b");
  std::string pid = Tmux({"display-message", "-p", "-t", "sysop:b", "#{pane_pid}"});
  ASSERT_GT(std::atoi(pid.c_str()), 0) << pid;
  kill(std::atoi(pid.c_str()), SIGKILL);
  ann.Type("Razor\r");
  ASSERT_TRUE(ann.WaitFor("is the Alias you want to use?"));

  // F8 from a third monitor sends the caller back to the BBS with the added time written
  // back to the drop file.
  AttachInTerminal(1, "c");
  ASSERT_TRUE(PaneShows("c", "is the Alias you want to use?")) << Pane("c");
  Keys("c", {"F8"});
  EXPECT_TRUE(ann.WaitFor("Thank you for using"));
  EXPECT_TRUE(ann.ReadToEnd(10000));
  EXPECT_EQ(testing::WaitForDoor(pty.pid, 10000), 0);
  pty.pid = -1;
  EXPECT_TRUE(PaneShows("c", "the call on node 1 has ended."));
  std::vector<std::string> drop = Lines(dir_.Read("node1/door32.sys"));
  ASSERT_GE(drop.size(), 9u);
  int left = std::atoi(drop[8].c_str());
  EXPECT_GE(left, before + 4) << "the sysop's five minutes were not written back";
  EXPECT_LE(left, before + 5);
}

TEST_F(MonitorCalls, AnotherUsersMonitorIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the monitor as another user";
  testing::DoorCall& pty = StartOnPty(3, "Ann Pty");
  testing::ScriptedCaller ann(pty.caller_fd, false);
  ASSERT_TRUE(ann.WaitFor("\x1b[6n"));
  // The folder and socket opened to everyone by mistake: the door's credential check holds.
  ASSERT_EQ(chmod((dir_ / "nodes").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir_ / "nodes/3").c_str(), 0666), 0);
  chmod(dir_.path().c_str(), 0755);
  testing::ChildOptions asNobody;
  asNobody.unprivileged = true;
  testing::ChildResult r = Monitor({"3"}, asNobody);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("refused: not allowed"), std::string::npos) << r.err << r.out;
  testing::ChildResult list = Monitor({}, asNobody);
  EXPECT_NE(list.out.find("   3  refused: not allowed"), std::string::npos) << list.out;
  // The door's own user is let in.
  list = Monitor({});
  EXPECT_NE(list.out.find("   3  Ann Pty"), std::string::npos) << list.out << list.err;
  ann.Type("\x1b[12;1R");
  EXPECT_TRUE(ann.WaitFor("to Continue")) << "the call went on";
}

}  // namespace
}  // namespace ak
