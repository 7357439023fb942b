// asphwipe: starts a new game by deleting the players, the top ten and the wall in the
// current directory, after asking.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "platform/files.h"
#include "platform/line_input.h"
#include "tools/asphwipe/reset_tool.h"

int main() {
  try {
    ak::TerminalKeys keys(STDIN_FILENO, STDOUT_FILENO);
    ak::FieldInput input(std::cin, std::cout, keys.mode());
    ak::Files files(".");
    return ak::ResetTool(input, std::cout, std::cerr, files);
  } catch (const std::exception& e) {
    std::cout << ak::kAnsiReset << std::flush;
    std::cerr << "\nasphwipe: " << e.what() << "\n";
    return 1;
  }
}
