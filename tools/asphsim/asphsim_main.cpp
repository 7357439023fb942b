// asphsim: plays the game headless with simulated players and prints what happened, so a
// sysop can see what the daily limits do before choosing them.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/program_info.h"
#include "tools/asphsim/report.h"
#include "tools/asphsim/simulation.h"

int main(int argc, char** argv) {
  ak::sim::SimOptions options;
  // An empty string means the command line parsed; any text is the message shown.
  std::string error = ak::sim::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!error.empty()) {
    std::fprintf(stderr, "asphsim: %s\n(asphsim --help tells the options)\n", error.c_str());
    // Exit status 2 is for command-line mistakes, kept apart from 1 for a run that failed.
    return 2;
  }
  if (options.help) {
    std::fputs(ak::sim::SimHelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(ak::VersionText("asphsim").c_str(), stdout);
    return 0;
  }
  // Progress is drawn only when stderr is a terminal, so redirected output gets no carriage-return
  // lines.
  const bool terminal = isatty(STDERR_FILENO) == 1;
  try {
    ak::sim::SimResult result = ak::sim::RunSimulation(options, [&](long done, long total) {
      if (terminal) std::fprintf(stderr, "\rasphsim: %ld of %ld player-days played", done, total);
    });
    // Carriage return and erase-to-end remove the progress line before the report goes to stdout.
    if (terminal) std::fputs("\r\x1b[K", stderr);
    std::fputs(ak::sim::FormatReport(result).c_str(), stdout);
    if (!options.svg.empty()) ak::Files(".").ReplaceWhole(options.svg, ak::sim::FormatSvg(result));
  } catch (const std::exception& e) {
    // Ends a half-drawn progress line so the message starts on a line of its own.
    if (terminal) std::fputs("\n", stderr);
    std::fprintf(stderr, "asphsim: %s\n", e.what());
    return 1;
  }
  return 0;
}
