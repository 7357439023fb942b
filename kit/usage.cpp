/*
 * Answers the door's help and version switches before anything else runs. FindInfoRequest
 * classifies the arguments, and DoorInfoText turns its verdict into the fixed usage text, the
 * version text, or nullopt so that the caller goes on to run the door.
 */
#include "kit/usage.h"

#include "platform/program_info.h"

namespace ak {

namespace {

// Fixed text copied out whole for a help request, never formatted or filled in.
constexpr std::string_view kDoorUsage =
    "Usage: asphalt CONFIG-FILE|DROP-FILE [switches]\n"
    "       asphalt LOCAL\n"
    "Plays Asphalt Kings with one caller; the BBS starts it in the game directory.\n"
    "CONFIG-FILE is the door's asphalt.cfg, whose line 1 names the drop file; a\n"
    "DROP-FILE (DOOR.SYS, DOOR32.SYS, DORINFOx.DEF, ...) may be named instead.\n"
    "Switches, in any letter case:\n"
    "  /STDIO       the caller is on standard input and output\n"
    "  /TELNET      with /STDIO: the stream is a raw telnet connection\n"
    "  /SOCKET:n    the caller is on inherited socket n, telnet handled\n"
    "  /RAW         with /SOCKET:n: the BBS handles telnet itself\n"
    "  /UTF8        the caller's terminal speaks UTF-8 rather than CP437\n"
    "  /FD          FOSSIL rules on the serial port\n"
    "  LOCAL        a local game for the sysop: no configuration, drop file or port\n"
    "  -h, --help   this text;  -V, --version  the version\n"
    "See asphalt(6) and the sysop guide.\n";

}  // namespace

std::optional<std::string> DoorInfoText(int argc, const char* const* argv) {
  switch (FindInfoRequest(argc, argv)) {
    case InfoRequest::kHelp:
      return std::string(kDoorUsage);
    case InfoRequest::kVersion:
      return VersionText("asphalt");
    // kNone breaks out of the switch rather than returning here, so the nullopt below is the
    // single "run the door" result.
    case InfoRequest::kNone:
      break;
  }
  return std::nullopt;
}

}  // namespace ak
