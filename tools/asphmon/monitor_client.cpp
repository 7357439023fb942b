/*
 * Runs asphmon's command line: parse the arguments, change into the game directory, then either
 * list every node socket whose door answers or attach to one node. Each connection starts with
 * FirstAnswer, which waits for the door's status or refusal. Listing closes the connection after
 * that answer. Attaching sends a watch request and then loops: apply the queued status and screen
 * messages, act on the keys, repaint the curses view and the legend line, then block in poll on
 * both the socket and the keyboard. A MessageReader buffers the stream between Receive calls, and
 * its Next splits the buffer into whole messages.
 */
#include "tools/asphmon/monitor_client.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/curses_console.h"
#include "tools/asphmon/legend_line.h"

namespace ak {

namespace {

// One deadline covers the whole first message, shared by every partial read in FirstAnswer, so a
// door that sends a few bytes at a time still gets 2000 ms in total, not 2000 ms per read.
constexpr int kAnswerWaitMs = 2000;

// The node number a socket's name gives, 0 when the name is not a node number.
int NodeNumberOf(const std::string& name) {
  // At most five digits, so the largest node is 99999 and the int cannot overflow. Leading zeros
  // are accepted ("007" gives 7), while "0", "", "3a", "." and ".." all give 0, which callers
  // treat as not a node.
  if (name.empty() || name.size() > 5) return 0;
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a door that hung up a failed send instead of a SIGPIPE that would end the
    // monitor. A short write loops on the rest, and EINTR retries.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads what is there (waiting up to `timeout_ms` for the first bytes); false at the end
// of the stream.
bool Receive(int fd, MessageReader& reader, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  // A timeout, or a poll interrupted by a signal, counts as still open with nothing read;
  // FirstAnswer decides from its own clock whether to wait again.
  if (r <= 0) return r == 0 || errno == EINTR;
  char buf[8192];
  // MSG_DONTWAIT keeps this call from blocking. Zero bytes means the door closed the stream, which
  // gives false below.
  ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n > 0) {
    reader.Append(std::string_view(buf, static_cast<size_t>(n)));
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EINTR);
}

// The door's first message: its status, or why it refused. False when neither came.
bool FirstAnswer(int fd, MessageReader& reader, std::optional<NodeStatus>& status,
                 std::string& problem) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  MonitorMessage type;
  std::string payload;
  // Reads until a whole message is buffered, working out the remaining time each pass from the
  // fixed deadline.
  while (!reader.Next(type, payload)) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    until - std::chrono::steady_clock::now())
                                    .count());
    // A broken reader, a spent deadline and the end of the stream all give up with the same
    // message.
    if (left <= 0 || reader.broken() || !Receive(fd, reader, left)) {
      problem = "the door did not answer";
      return false;
    }
  }
  if (type == MonitorMessage::kRefused) {
    problem = "refused: " + payload;
    return false;
  }
  // Any first message other than a refusal or a status leaves status empty and is reported as
  // garbage, and so is a status payload that DecodeStatus rejects.
  if (type == MonitorMessage::kStatus) status = DecodeStatus(payload);
  if (!status) {
    problem = "the door answered garbage";
    return false;
  }
  return true;
}

// Names come from drop files and screen files from the game directory: control bytes in
// them must not reach the sysop's terminal as commands.
std::string Printable(std::string text) {
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass through unchanged; only control bytes and DEL become '?', so
    // "x\x1b[2J" becomes "x?[2J".
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return text;
}

std::string Fit(const std::string& text, size_t width) {
  // Cuts the text first, so width - s.size() below cannot underflow: a 37-character caller cut to
  // 20 gets no padding, and "Razor" gets 15 spaces.
  std::string s = Printable(text).substr(0, width);
  return s + std::string(width - s.size(), ' ');
}

std::string RightAligned(const std::string& text, size_t width) {
  // Text already at least width long is returned whole, so "1000s" of idle time widens its column
  // instead of being cut.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

MonitorOptions ParseMonitorArgs(const std::vector<std::string>& args) {
  MonitorOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--dir" || a == "-d") {
      // Returns at the first error, keeping whatever was parsed before it in the options.
      if (i + 1 >= args.size()) {
        o.error = a + " needs the game directory";
        return o;
      }
      o.dir = args[++i];
    } else if (a.rfind("--dir=", 0) == 0) {
      o.dir = a.substr(6);
    } else if (o.node == 0 && NodeNumberOf(a) > 0) {
      o.node = NodeNumberOf(a);
    } else {
      o.error = "unexpected argument: " + a;
      return o;
    }
  }
  return o;
}

std::string MonitorUsage() {
  return "usage: asphmon [--dir GAMEDIR] [NODE]\n"
         "  without NODE: lists the nodes in use\n"
         "  with NODE: watches that node's caller; Ctrl-] detaches and leaves the call as it was\n";
}

int ConnectToNode(int node, std::string& error) {
  const std::string path = NodeSocketPath(node);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address is zero-filled and at most size - 1 bytes are copied, so sun_path always ends in a
  // NUL; a longer path is cut short.
  std::memcpy(addr.sun_path, path.data(), std::min(path.size(), sizeof addr.sun_path - 1));
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    int e = errno;
    close(fd);
    // ListNodes skips stale sockets by matching this message's "no door" prefix, so the wording
    // must keep that start.
    if (e == ENOENT || e == ECONNREFUSED) {
      error = "no door is running on this node";
    } else if (e == EACCES) {
      error = "permission denied (the door runs as another user)";
    } else {
      error = std::strerror(e);
    }
    return -1;
  }
  return fd;
}

std::vector<NodeEntry> ListNodes() {
  std::vector<int> numbers;
  // The folder is opened relative to the current directory, which RunMonitor has already set to
  // the game directory; a folder that cannot be opened gives an empty list.
  if (DIR* d = opendir(kNodesFolder)) {
    while (dirent* e = readdir(d)) {
      int n = NodeNumberOf(e->d_name);
      if (n > 0) numbers.push_back(n);
    }
    closedir(d);
  }
  // readdir gives names in no set order; the sort puts the list in node order.
  std::sort(numbers.begin(), numbers.end());
  std::vector<NodeEntry> out;
  for (int n : numbers) {
    NodeEntry entry;
    entry.node = n;
    std::string error;
    int fd = ConnectToNode(n, error);
    if (fd < 0) {
      if (error.rfind("no door", 0) == 0) continue;  // a socket left by a door that ended
      entry.problem = error;
    } else {
      MessageReader reader;
      // The result is not needed: on failure status stays empty and problem holds the reason,
      // which FormatNodeList prints in place of the columns.
      FirstAnswer(fd, reader, entry.status, entry.problem);
      close(fd);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::string FormatNodeList(const std::vector<NodeEntry>& nodes) {
  if (nodes.empty()) return "No node is in use.\n";
  std::string out = "Node  Caller                Alias                 Left  Idle  Screen\n";
  for (const NodeEntry& e : nodes) {
    // Columns: the node right-aligned in 4, caller and alias padded to 20, minutes and idle
    // seconds right-aligned in 4, then the screen file unpadded, all separated by two spaces.
    out += RightAligned(std::to_string(e.node), 4) + "  ";
    if (!e.status) {
      out += Printable(e.problem) + "\n";
      continue;
    }
    const NodeStatus& s = *e.status;
    out += Fit(s.caller, 20) + "  " + Fit(s.alias, 20) + "  ";
    out += RightAligned(std::to_string(s.minutes_left), 4) + "  ";
    out += RightAligned(std::to_string(s.idle_seconds) + "s", 4) + "  ";
    out += Printable(s.screen_file) + "\n";
  }
  return out;
}

void ComposeView(const ScreenPicture& picture, const NodeStatus& status, bool view_on,
                 VirtualScreen& out) {
  if (!view_on) {
    ScreenPicture blank;
    // The stored picture is left as it is, so turning the view back on shows it again at once.
    blank.cells.fill(Cell{' ', 0x07});
    blank.cursor_visible = false;
    ShowPicture(blank, out);
    return;
  }
  ShowPicture(picture, out);
  if (!status.legend_shown) return;
  // The legend offers the shell, which only the door's own screen can give.
  static const std::string kShell = "F5=Shell", kNoShell = "F5=n/a  ";
  // RowText gives a 0-based string index, while Put and At take 1-based columns, hence the +1. In
  // the test legend "F5=Shell" starts at index 27, so columns 28 to 35 are rewritten.
  size_t at = out.RowText(VirtualScreen::kRows).find(kShell);
  if (at == std::string::npos) return;
  // Both texts are 8 characters long, so the rest of the row stays in place, and each cell keeps
  // its own attribute.
  for (size_t i = 0; i < kNoShell.size(); ++i) {
    int col = static_cast<int>(at + i) + 1;
    out.Put(VirtualScreen::kRows, col, static_cast<uint8_t>(kNoShell[i]),
            out.At(VirtualScreen::kRows, col).attr);
  }
}

MonitorKeyAction ActionForKey(int key) {
  // F5 is swallowed, not forwarded, matching the F5=n/a in the legend; a negative value means no
  // key was read.
  if (key < 0 || key == kKeyF5) return MonitorKeyAction::kIgnore;
  if (key == kDetachKey) return MonitorKeyAction::kDetach;
  if (key == kKeyF9) return MonitorKeyAction::kToggleView;
  return MonitorKeyAction::kSend;
}

int AttachToNode(int node) {
  std::string error;
  int fd = ConnectToNode(node, error);
  if (fd < 0) {
    std::fprintf(stderr, "asphmon: node %d: %s\n", node, error.c_str());
    return 1;
  }
  MessageReader reader;
  std::optional<NodeStatus> status;
  if (!FirstAnswer(fd, reader, status, error) ||
      !SendAll(fd, EncodeMessage(MonitorMessage::kWatch, ""))) {
    close(fd);
    std::fprintf(stderr, "asphmon: node %d: %s\n", node, error.c_str());
    return 1;
  }
  std::unique_ptr<CursesConsole> console = CursesConsole::Open();
  if (!console) {
    close(fd);
    std::fprintf(stderr, "asphmon: watching a node needs a terminal\n");
    return 1;
  }

  ScreenPicture picture;
  picture.cells.fill(Cell{' ', 0x07});
  bool view_on = true, detached = false, ended = false;
  const std::string legend = "asphmon: node " + std::to_string(node) +
                             "   Ctrl-] detach   F9 view on/off   F5 (shell) not offered here";
  for (;;) {
    MonitorMessage type;
    std::string payload;
    while (reader.Next(type, payload)) {
      if (type == MonitorMessage::kStatus) {
        if (std::optional<NodeStatus> s = DecodeStatus(payload)) status = *s;
      } else if (type == MonitorMessage::kScreen) {
        // Changes go to a copy that is kept only when ApplyScreenChanges succeeds, so a failed
        // update cannot leave a half-changed picture.
        ScreenPicture next = picture;
        if (ApplyScreenChanges(payload, next)) picture = next;
      }
    }
    if (reader.broken()) ended = true;
    // The !detached test stops at Ctrl-], so keys typed after it in the same burst are never sent.
    for (int key = console->ReadKey(); key >= 0 && !detached; key = console->ReadKey()) {
      switch (ActionForKey(key)) {
        case MonitorKeyAction::kDetach: detached = true; break;
        case MonitorKeyAction::kToggleView: view_on = !view_on; break;
        case MonitorKeyAction::kSend:
          if (!SendAll(fd, EncodeMessage(MonitorMessage::kKey, EncodeKey(key)))) ended = true;
          break;
        case MonitorKeyAction::kIgnore: break;
      }
    }
    if (detached || ended) break;
    // status always holds a value here, because FirstAnswer succeeded only after setting it.
    ComposeView(picture, *status, view_on, console->screen());
    console->Paint();
    DrawLegendLine(legend);

    pollfd fds[2] = {{fd, POLLIN, 0}, {console->KeyFd(), POLLIN, 0}};
    // Waits with no timeout until the socket or the keyboard has something; a signal just starts
    // another pass.
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    // Receive with timeout 0 takes what poll reported; a hung-up door makes recv return 0, which
    // ends the session.
    if (fds[0].revents != 0 && !Receive(fd, reader, 0)) ended = true;
    if ((fds[1].revents & (POLLHUP | POLLERR)) != 0) detached = true;  // the terminal went away
  }
  // The terminal is given back before the closing message is printed.
  console->Restore();
  console.reset();
  close(fd);
  if (detached) {
    std::printf("asphmon: detached from node %d; the call goes on.\n", node);
  } else {
    std::printf("asphmon: the call on node %d has ended.\n", node);
  }
  return 0;
}

int RunMonitor(const std::vector<std::string>& args) {
  MonitorOptions o = ParseMonitorArgs(args);
  if (o.help) {
    std::fputs(MonitorUsage().c_str(), stdout);
    return 0;
  }
  if (!o.error.empty()) {
    std::fprintf(stderr, "asphmon: %s\n%s", o.error.c_str(), MonitorUsage().c_str());
    return 2;
  }
  // The socket paths are relative, so the chdir must come before both listing and attaching.
  if (chdir(o.dir.c_str()) != 0) {
    std::fprintf(stderr, "asphmon: %s: %s\n", o.dir.c_str(), std::strerror(errno));
    return 1;
  }
  if (o.node == 0) {
    std::fputs(FormatNodeList(ListNodes()).c_str(), stdout);
    return 0;
  }
  return AttachToNode(o.node);
}

}  // namespace ak
