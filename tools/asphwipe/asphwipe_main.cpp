// asphwipe: starts a new game by deleting the players, the top ten and the wall in the
// current directory, after asking.
#include "platform/clock.h"
#include "platform/line_input.h"
#include "tools/asphwipe/reset_tool.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: asphwipe [--help | --version]\n"
    "Starts a new game of Asphalt Kings in the current directory (the game\n"
    "directory): after asking, deletes the players (player.dat), the top ten\n"
    "(asphalt.bul, asphalt.blt, asphaltg.blt) and the wall (wall.dat); the scores\n"
    "for the web (asphalt.json) then say there are no players. The last winner,\n"
    "asphalt.cfg, the screens and the tables stay. See asphwipe(1).\n";

}  // namespace

int main(int argc, char** argv) {
  return ak::RunConsoleTool("asphwipe", kUsage, argc, argv,
                            [](ak::FieldInput& input, std::ostream& out, std::ostream& err,
                               const ak::Files& files) {
                              ak::SystemClock clock;
                              return ak::ResetTool(input, out, err, files, clock);
                            });
}
