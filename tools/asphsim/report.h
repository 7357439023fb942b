// asphsim's figures: the text it prints and the SVG chart.
#pragma once

#include <string>

#include "platform/program_info.h"
#include "tools/asphsim/simulation.h"

namespace ak::sim {

// The report. Everything but the lines that start with "Time" depends only on the options
// (seed included), never on the machine or the threads.
std::string FormatReport(const SimResult& r);

// A self-contained SVG: a histogram of the days to win ("wins-<strategy>" groups) and the
// median points by day ("points-<strategy>" lines), one series per strategy.
std::string FormatSvg(const SimResult& r);

}  // namespace ak::sim
