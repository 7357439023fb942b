// The door's answers to --help and --version: the one part of its command line that is read
// before anything else, so that asking touches no file, terminal or caller.
#pragma once

#include <optional>
#include <string>

namespace ak {

// The text to print for --help (-h) or --version (-V) among the arguments (argv[1] on), or
// nullopt when the command line asks neither and the door should run.
std::optional<std::string> DoorInfoText(int argc, const char* const* argv);

}  // namespace ak
