// The wall: everything players wrote, ten lines a page in bright colours, and one more line.
#include <string>

#include "game/game.h"
#include "platform/item_reader.h"
#include "platform/machine.h"

namespace ak {

namespace {

constexpr const char* kWallFile = "wall.dat";
constexpr int16_t kFirstWallRow = 4;
constexpr int16_t kLastWallRow = 13;
constexpr int16_t kWallColumn = 7;
constexpr int16_t kLineWidth = 67;

}  // namespace

void Game::VisitWall() {
  Arm(kLocWall);
  Random& random = door.platform().random;
  int16_t row = kFirstWallRow;
  ShowScreen("wall.ans");

  if (FileMissing(files(), kWallFile) == 0) {
    // Read whole: the file is only ever appended to, so what is there now is a complete
    // wall up to the last entry written under the lock.
    std::string text = files().Read(kWallFile).value_or("");
    ItemReader in(text);
    while (std::optional<std::string> field = in.Next()) {
      // A bright colour, never the one of the message just before.
      int16_t colour;
      do {
        colour = static_cast<int16_t>(random.Roll(15));
      } while (colour < 8 || colour == MessageColor);
      ShowMessage(*field, {.color = colour, .row = row, .column = kWallColumn, .centred = 0,
                           .codes = 1});
      if (++row > kLastWallRow) {
        door.PressEnter();
        ShowScreen("wall.ans");
        row = kFirstWallRow;
      }
    }
  } else {
    ShowMessage("Nobody has written anything yet!  Why don't you!",
                {.color = 9, .row = 4, .column = kWallColumn, .centred = 0, .codes = 1});
  }

  ShowMessage("Add your thoughts to the wall? [}Y}/}N}]",
              {.color = 9, .row = 15, .column = kWallColumn, .centred = 0, .codes = 1});
  if (ReadKey(15, 43) != "Y") return;

  CallerState& s = cs();
  for (;;) {
    // The entry bar: blanks on blue where the line is typed.
    ShowMessage(std::string(kLineWidth, ' '), {.color = 9, .background = 1, .row = 16,
                                               .column = kWallColumn, .centred = 0, .codes = 0});
    door.InputField(kLineWidth, 0, 11, 1, 0, "", 0, 0, 16, kWallColumn, 1);
    MessageBackground = 0;
    const std::string line = s.InputResult;
    // Every field of the file is wrapped in double quotes; one inside would split the entry.
    if (line.find('"') != std::string::npos) {
      ShowMessage("You cannot use quotations in your line!",
                  {.color = 9, .row = 19, .centred = 1, .codes = 0});
      door.PressEnter();
      door.ClearSpan(19, kWallColumn, kLineWidth, 0);
      door.ClearSpan(16, kWallColumn, kLineWidth, 0);
      continue;
    }
    if (line.empty()) return;
    // Both lines in one append under the file's lock, so entries of two nodes never mix.
    files().Append(kWallFile, "\"" + line + "\"\r\n\"" +
                                  PadText(player.PlayerAlias, kPlayerAliasWidth) + "\"\r\n");
    return;
  }
}

}  // namespace ak
