// asphsim's figures: the text it prints and the SVG chart.
#pragma once

#include <string>

#include "tools/asphsim/simulation.h"

namespace ak::sim {

inline constexpr const char* kAsphsimVersion = "1.0";

// The report. Everything but the lines that start with "Time" depends only on the options
// (seed included), never on the machine or the threads.
std::string FormatReport(const SimResult& r);

// A self-contained SVG: a histogram of the days to win ("wins-<strategy>" groups) and the
// median points by day ("points-<strategy>" lines), one series per strategy.
std::string FormatSvg(const SimResult& r);

}  // namespace ak::sim
