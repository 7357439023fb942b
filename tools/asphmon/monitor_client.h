// asphmon: the sysop's console for doors that run without a local screen. It lists the
// nodes in use in a game directory, or attaches to one node: the caller's screen and the
// status line, live, with the sysop's keys sent to the door.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/monitor_link.h"

namespace ak {

// The key that detaches a monitor from its node and leaves the call as it was: Ctrl-].
inline constexpr int kDetachKey = 0x1D;

struct MonitorOptions {
  std::string dir = ".";  // the game directory
  int node = 0;           // 0: list the nodes in use
  bool help = false;
  std::string error;      // a bad command line
};
MonitorOptions ParseMonitorArgs(const std::vector<std::string>& args);
std::string MonitorUsage();

// A connection to node `node`'s socket (relative to the current directory, the game
// directory); -1 with `error` set when there is none.
int ConnectToNode(int node, std::string& error);

struct NodeEntry {
  int node = 0;
  std::optional<NodeStatus> status;  // absent when the door refused or did not answer
  std::string problem;               // why, then
};
// The nodes whose doors answer, by node number; sockets no door answers on are skipped.
std::vector<NodeEntry> ListNodes();
// One header line and one line per node.
std::string FormatNodeList(const std::vector<NodeEntry>& nodes);

// How the monitor shows the door's screen: the picture as the door has it, blank while the
// sysop has switched the view off (F9), and with the legend saying that F5 is not offered.
void ComposeView(const ScreenPicture& picture, const NodeStatus& status, bool view_on,
                 VirtualScreen& out);

// What a key typed in the monitor does.
enum class MonitorKeyAction { kSend, kDetach, kToggleView, kIgnore };
MonitorKeyAction ActionForKey(int key);

// Attaches to `node` in this terminal until the sysop detaches or the call ends; the exit
// code of the program.
int AttachToNode(int node);

// The whole program with its arguments (after the program's name).
int RunMonitor(const std::vector<std::string>& args);

}  // namespace ak
