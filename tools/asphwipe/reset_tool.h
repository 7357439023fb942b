// The reset tool: after a yes/no question, deletes the players, the top-ten score file and
// bulletins, and the wall, so the next call starts a new game. The last winner, the
// configuration, the tables and the screens stay.
#pragma once

#include <array>
#include <ostream>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/line_input.h"

namespace ak {

// Deleted in this order, each in every letter case found (the game writes some of them as
// asphalt.BUL, asphalt.BLT and asphaltG.BLT).
inline constexpr std::array<std::string_view, 5> kResetFiles = {
    "player.dat", "asphalt.bul", "asphalt.blt", "asphaltg.blt", "wall.dat"};

// Asks on `out` and reads the answer from `input`; an answer of Y (either case) deletes the
// files in `files`' directory and rewrites the scores for the web beside the plain bulletin
// (wherever the score file put it) as a league with no players, at `clock`'s time. Returns
// the exit status: 0, or 1 when a call is in progress (a player holds its lock: nothing is
// asked or deleted), the input ended without an answer or a file could not be deleted or
// written (the reason goes to `err`; files deleted before it stay deleted).
int ResetTool(FieldInput& input, std::ostream& out, std::ostream& err, const Files& files,
              Clock& clock);

}  // namespace ak
