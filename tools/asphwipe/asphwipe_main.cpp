// asphwipe: starts a new game by deleting the players, the top ten and the wall in the
// current directory, after asking.
#include "platform/line_input.h"
#include "tools/asphwipe/reset_tool.h"

int main() { return ak::RunConsoleTool("asphwipe", ak::ResetTool); }
