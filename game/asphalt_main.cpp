// asphalt: the game program. The BBS starts it with the path of asphalt.cfg (or LOCAL) and
// the transport switches; it plays one call and returns to the BBS.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "game/game.h"
#include "kit/usage.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/curses_console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/monitor_server.h"
#include "platform/random.h"
#include "platform/transport_factory.h"

namespace {

// The command tail as DOS handed it to a program: the arguments joined by blanks.
std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

// The sysop's screen is this terminal unless the caller is on it (/STDIO, or a DOOR32.SYS
// naming no handle) or there is none.
std::unique_ptr<ak::Console> MakeConsole(const std::string& tail, const ak::Files& files) {
  bool callerOnStdio = ak::CallerOnStandardStreams(tail, files);
  if (!callerOnStdio) {
    if (std::unique_ptr<ak::CursesConsole> curses = ak::CursesConsole::Open()) return curses;
  }
  // No screen for the sysop: what would have been shown on it about a failed start goes to
  // standard error, which the BBS logs.
  auto headless = std::make_unique<ak::Console>();
  headless->SetNoticeFd(2, "asphalt: ");
  return headless;
}

std::optional<uint32_t> SeedFromEnvironment() {
  const char* text = std::getenv("ASPHALT_SEED");
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0') return std::nullopt;
  return static_cast<uint32_t>(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<std::string> info = ak::DoorInfoText(argc, argv)) {
    std::fputs(info->c_str(), stdout);
    return 0;
  }
  const std::string tail = CommandTail(argc, argv);
  ak::SystemClock clock;
  ak::SystemRandom random;
  ak::Files files(".");
  std::unique_ptr<ak::Console> console = MakeConsole(tail, files);
  ak::Platform platform{clock, random, *console, files, nullptr};

  // Outlives the door, so that the monitors are told the last screen before the node closes.
  ak::MonitorServer monitors;
  int code = 0;
  try {
    ak::Door door(platform);
    door.Monitors = &monitors;
    ak::Game game(door);
    game.SeedOverride = SeedFromEnvironment();
    game.GameStartup(tail);
  } catch (const ak::ProgramExit& e) {
    code = e.code();
  } catch (const std::exception& e) {
    console->Restore();
    std::fprintf(stderr, "asphalt: %s\n", e.what());
    return 1;
  }
  console->Restore();
  return code;
}
