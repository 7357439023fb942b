// The door's part of the sysop's monitors: what a node listing shows, and the monitors'
// keys handed to InputField as keys of the local keyboard.
#include <vector>

#include "kit/door.h"

namespace ak {

int Door::ServeMonitors() {
  if (Monitors == nullptr || !Monitors->listening()) return -1;
  std::vector<int> keys;
  Monitors->Serve(
      p_.console.screen(),
      [this] {
        NodeStatus s;
        s.node = cs_.NodeNumber;
        s.caller = cs_.UserName;
        s.alias = CallerGameAlias;
        s.minutes_left = cs_.TimeLeft;
        s.idle_seconds = SecondsSince(cs_.LastKeySecond);
        s.screen_file = LastScreenFile;
        s.legend_shown = cs_.HelpLineShown == 1;
        return s;
      },
      keys);
  for (int key : keys) p_.console.PushKey(key);
  return Monitors->WaitFd();
}

}  // namespace ak
