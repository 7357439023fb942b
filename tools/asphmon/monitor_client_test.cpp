/*
 * Checks the monitor's parts that need no socket or terminal: argument parsing from a table, the
 * exact text of the node list, how ComposeView rewrites the legend and blanks the view, and which
 * keys are forwarded.
 */
#include "tools/asphmon/monitor_client.h"

#include <gtest/gtest.h>

namespace ak {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  return out;
}

TEST(MonitorArgs, DirectoryNodeAndMistakes) {
  // Each row gives the arguments and the expected dir, node and error flag. {"3","4"} keeps node 3
  // from before the error, and "0" is rejected.
  struct Case {
    std::vector<std::string> args;
    std::string dir;
    int node;
    bool error;
  } cases[] = {
      {{}, ".", 0, false},
      {{"3"}, ".", 3, false},
      {{"--dir", "/srv/asphalt"}, "/srv/asphalt", 0, false},
      {{"--dir=/srv/a", "12"}, "/srv/a", 12, false},
      {{"-d", "/g", "2"}, "/g", 2, false},
      {{"--dir"}, ".", 0, true},
      {{"3", "4"}, ".", 3, true},
      {{"x"}, ".", 0, true},
      {{"0"}, ".", 0, true},
  };
  for (const Case& c : cases) {
    MonitorOptions o = ParseMonitorArgs(c.args);
    // Failures are labelled by the first argument only, so rows that start the same way share a
    // label.
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(o.dir, c.dir) << what;
    EXPECT_EQ(o.node, c.node) << what;
    EXPECT_EQ(!o.error.empty(), c.error) << what;
  }
  EXPECT_TRUE(ParseMonitorArgs({"--help"}).help);
}

TEST(MonitorList, OneLinePerNodeWithTheCallerWhereaboutsAndTime) {
  NodeStatus one;
  one.node = 1;
  one.caller = "John Doe";
  one.alias = "Razor";
  one.minutes_left = 25;
  one.idle_seconds = 3;
  one.screen_file = "main.ans";
  NodeStatus twelve;
  twelve.node = 12;
  twelve.caller = "A Caller With A Very Long Name Indeed";
  twelve.minutes_left = 120;
  twelve.idle_seconds = 75;
  twelve.screen_file = "open.ans";
  std::vector<NodeEntry> nodes(3);
  nodes[0].node = 1;
  nodes[0].status = one;
  nodes[1].node = 5;
  nodes[1].problem = "refused: not allowed";
  nodes[2].node = 12;
  nodes[2].status = twelve;
  // Node 12's caller is cut to 20 characters, and node 5 has no status, so its line is just the
  // problem text.
  EXPECT_EQ(FormatNodeList(nodes),
            "Node  Caller                Alias                 Left  Idle  Screen\n"
            "   1  John Doe              Razor                   25    3s  main.ans\n"
            "   5  refused: not allowed\n"
            "  12  A Caller With A Very                         120   75s  open.ans\n");
  EXPECT_EQ(FormatNodeList({}), "No node is in use.\n");

  // A name with terminal commands in it is shown, not obeyed.
  nodes.resize(1);
  // An ESC-started title sequence ending in BEL; ESC and BEL each become '?'.
  nodes[0].status->caller = "Evil\x1b]0;owned\x07";
  nodes[0].status->screen_file = "x\x1b[2J";
  std::string line = Lines(FormatNodeList(nodes))[1];
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  // Offset 6 skips "   1  "; the 14-character name plus 2 spaces takes 16 of the 20-wide column.
  EXPECT_EQ(line.substr(6, 16), "Evil?]0;owned?  ");
}

TEST(MonitorView, TheLegendSaysTheShellIsNotOfferedAndF9BlanksOnlyThisView) {
  VirtualScreen door;
  door.Write("caller text");
  door.SetWindow(1, 25);
  // The legend goes on row 25 in attribute 0x70, the row the checks below expect ComposeView to
  // search.
  door.SetCursor(25, 1);
  door.SetAttr(0x70);
  door.Write("  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat");
  ScreenPicture picture = PictureOf(door);
  NodeStatus status;

  VirtualScreen view;
  ComposeView(picture, status, true, view);
  // With legend_shown left false, the row comes through untouched.
  EXPECT_EQ(view.RowText(25), door.RowText(25)) << "changed without the legend shown";

  status.legend_shown = true;
  ComposeView(picture, status, true, view);
  // "F5=n/a  " replaces "F5=Shell" one character for another, so "F7=" stays at index 37.
  EXPECT_EQ(view.RowText(25).substr(0, 40), "  F3=Print[N]  F4=Page[N]  F5=n/a    F7=");
  // Column 30 lies in the rewritten span 28 to 35 and keeps the legend's 0x70.
  EXPECT_EQ(view.At(25, 30).attr, 0x70);
  EXPECT_EQ(view.RowText(1).substr(0, 11), "caller text");

  ComposeView(picture, status, false, view);
  EXPECT_EQ(view.RowText(1), std::string(80, ' '));
  EXPECT_FALSE(view.cursor_visible());
  // Turning the view back on needs nothing but the same picture.
  ComposeView(picture, status, true, view);
  EXPECT_EQ(view.RowText(1).substr(0, 11), "caller text");
}

TEST(MonitorView, KeysGoToTheDoorExceptDetachViewAndShell) {
  EXPECT_EQ(ActionForKey(kDetachKey), MonitorKeyAction::kDetach);
  EXPECT_EQ(ActionForKey(kKeyF9), MonitorKeyAction::kToggleView);
  EXPECT_EQ(ActionForKey(kKeyF5), MonitorKeyAction::kIgnore);
  // Every other key, including the F-keys the legend names, goes to the door.
  for (int k : {int{kKeyUp}, int{kKeyDown}, int{kKeyLeft}, int{kKeyRight}, int{kKeyHome},
                int{kKeyF3}, int{kKeyF4}, int{kKeyF7}, int{kKeyF8}, int{kKeyF10}, int{kKeyAltX},
                int{kKeyAltN}, int{kKeyEsc}, int{'a'}, 13, 8}) {
    EXPECT_EQ(ActionForKey(k), MonitorKeyAction::kSend) << k;
  }
}

}  // namespace
}  // namespace ak
