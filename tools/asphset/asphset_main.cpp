// asphset: asks the sysop nine questions and writes asphalt.cfg in the current directory.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "platform/files.h"
#include "platform/line_input.h"
#include "tools/asphset/installer.h"

int main() {
  try {
    ak::TerminalKeys keys(STDIN_FILENO, STDOUT_FILENO);
    ak::FieldInput input(std::cin, std::cout, keys.mode());
    ak::Files files(".");
    return ak::RunInstaller(input, std::cout, std::cerr, files);
  } catch (const std::exception& e) {
    std::cout << ak::kAnsiReset << std::flush;
    std::cerr << "\nasphset: " << e.what() << "\n";
    return 1;
  }
}
