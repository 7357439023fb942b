// The league for web pages: a JSON file written beside the plain top-ten bulletin whenever
// the bulletins are rewritten (and by the reset tool), so a BBS's web site can show the
// scores without parsing a text screen. Aliases are CP437 in the game's files and UTF-8 here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace ak {

class Files;

// The last winner's file, written by the game when a player wins.
inline constexpr const char* kLastWinFile = "lastwin.dat";

// Raised when a field is added in a way an old page could misread (renamed, retyped, gone);
// a new field alone does not raise it.
inline constexpr int kScoresJsonSchema = 1;

struct ScoreEntry {
  int rank = 0;          // the place on the bulletin, 1..10
  std::string alias;     // CP437, as the score file holds it
  int32_t points = 0;
};

struct ScoresSnapshot {
  std::string game;                       // the program's name
  std::vector<ScoreEntry> topTen;         // filled places only, best first
  std::optional<std::string> lastWinner;  // CP437; none when nobody has won yet
  int32_t players = 0;                    // records in the player file
  DateTime written;                       // local time of the machine
};

// The whole file, UTF-8, ending with a line feed.
std::string FormatScoresJson(const ScoresSnapshot& s);

// Where the JSON goes: beside the plain bulletin, named after its base name (the file name
// up to its last dot) + ".json". '\' and '/' both separate directories, so
// asphalt.BLT -> asphalt.json, C:\BBS\TOPTEN -> C:\BBS\TOPTEN.json.
std::string ScoresJsonPath(const std::string& bulletinPath);

// The last winner's alias from lastwin.dat (the quoted first item, trailing blanks
// dropped); none when the file is missing or holds nothing.
std::optional<std::string> ReadLastWinner(const Files& files);

// A score file place that was never filled: the "0,NO NAME" the file starts with.
bool IsEmptyPlace(int32_t points, const std::string& name);

}  // namespace ak
