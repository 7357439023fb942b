// asphwipe: starts a new game by deleting the players, the top ten and the wall in the
// current directory, after asking.
#include "platform/clock.h"
#include "platform/line_input.h"
#include "tools/asphwipe/reset_tool.h"

int main() {
  return ak::RunConsoleTool("asphwipe", [](ak::FieldInput& input, std::ostream& out,
                                           std::ostream& err, const ak::Files& files) {
    ak::SystemClock clock;
    return ak::ResetTool(input, out, err, files, clock);
  });
}
