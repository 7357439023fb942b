// What every program of the game answers without touching a file: its version (--version,
// -V) and a short usage text (--help, -h).
#pragma once

#include <string>
#include <string_view>

namespace ak {

inline constexpr std::string_view kProgramVersion = "1.2";

enum class InfoRequest { kNone, kHelp, kVersion };

// The first of --help, -h, --version, -V among the arguments (argv[1] on), exactly so
// written; kNone when there is none.
InfoRequest FindInfoRequest(int argc, const char* const* argv);

// "<program> (Asphalt Kings) 1.2" and a line end.
std::string VersionText(std::string_view program);

}  // namespace ak
