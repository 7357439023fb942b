// The monitor's own line below the door's 25 rows, where the terminal has one.
#pragma once

#include <string>

namespace ak {

// Writes `text` on the terminal's 26th line, after a paint; nothing when the
// terminal has no such line.
void DrawLegendLine(const std::string& text);

}  // namespace ak
