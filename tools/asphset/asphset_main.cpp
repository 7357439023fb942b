// asphset: asks the sysop nine questions and writes asphalt.cfg in the current directory.
#include "platform/line_input.h"
#include "tools/asphset/installer.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: asphset [--help | --version]\n"
    "Asks the nine questions of Asphalt Kings' configuration (the drop file, the\n"
    "BBS and sysop names, the five daily limits) and writes the answers to\n"
    "asphalt.cfg in the current directory (the game directory), replacing it.\n"
    "Answers may also come from a pipe, one a line. See asphset(1).\n";

}  // namespace

int main(int argc, char** argv) {
  return ak::RunConsoleTool("asphset", kUsage, argc, argv, ak::RunInstaller);
}
