/*
 * Scans the command line for the help and version switches and builds the version line.
 */
#include "platform/program_info.h"

namespace ak {

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
  // Starts at 1 to skip the program name, and the first match in argument order decides.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") return InfoRequest::kHelp;
    if (a == "--version" || a == "-V") return InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " (Asphalt Kings) " + std::string(kProgramVersion) + "\n";
}

}  // namespace ak
