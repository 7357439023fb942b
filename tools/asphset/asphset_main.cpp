// asphset: asks the sysop nine questions and writes asphalt.cfg in the current directory.
#include "platform/line_input.h"
#include "tools/asphset/installer.h"

int main() { return ak::RunConsoleTool("asphset", ak::RunInstaller); }
