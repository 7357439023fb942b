// asphmon: the sysop's console for a door that has no local screen.
#include <string>
#include <vector>

#include "tools/asphmon/monitor_client.h"

int main(int argc, char** argv) {
  return ak::RunMonitor(std::vector<std::string>(argv + 1, argv + argc));
}
