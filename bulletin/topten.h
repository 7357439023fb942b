// The top-ten list: a small score file (BaseName + ".BUL") from which a plain and an ANSI
// bulletin are written for the BBS to show. The score file and the bulletins are shared by
// every node, so an update holds a lock for its whole read-modify-write.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/scores_json.h"

namespace ak {

class Door;
class Files;
struct DateTime;

// Where a run-time error of this module happened (the "line" of the error report).
enum TopTenLocation : int16_t {
  kLocReadTopTen = 5100,
  kLocUpdateTopTen = 5200,
  kLocWriteTopTen = 5300,
  kLocOfferTopTen = 5400,
};

struct TopTenTable {
  std::string ScoreFile;     // the score file's name
  std::string BulletinPath;  // line 1 of the score file: where the plain bulletin goes
  std::array<int32_t, 10> Score{};
  std::array<std::string, 10> Name{};
};

// The score file's name: BaseName without surrounding blanks + ".BUL".
std::string ScoreFileName(const std::string& baseName);
// The ANSI bulletin beside the plain one: a "G" at the end of the base name (asphalt.BLT ->
// asphaltG.BLT, BULLETIN.5 -> BULLETIG.5, C:\BBS\TOPTEN -> C:\BBS\TOPTENG).
std::string AnsiBulletinPath(const std::string& bulletinPath);

// The three files' contents for a table, as WriteTopTenBulletins writes them.
struct TopTenFiles {
  std::string score;
  std::string plain;
  std::string ansi;
};
TopTenFiles FormatTopTen(const TopTenTable& t, const std::string& programName,
                         const DateTime& now);

// Reads the score file, throwing the module's run-time errors (RuntimeError); a file under
// 10 bytes is thrown away, a missing one is made with ten "0,NO NAME" places.
TopTenTable ReadTopTen(const Files& files, const std::string& baseName);
// Puts `score` under the door's current UserName into the table where it earns a place.
// Returns false when the table is unchanged.
bool PlaceScore(TopTenTable& t, int32_t score, const std::string& userName);
// What the JSON beside the plain bulletin says about a table: its filled places, the last
// winner (from lastwin.dat) and `players`, written at `now`.
ScoresSnapshot TopTenSnapshot(Door& door, const TopTenTable& t, int32_t players,
                              const DateTime& now);
// Rewrites the score file, both bulletins and the JSON beside them; `players` is the
// number of players on file.
void WriteTopTenBulletins(Door& door, const TopTenTable& t, int32_t players);

// The module's entry points. Any file error ends the program through ReportFatalError.
// `name` is the player's alias (the caller's name stays the BBS's, so that the drop file
// goes back with it whichever way the call ends from here); `players` (the number of players
// on file) goes into the JSON.
void UpdateTopTen(Door& door, int32_t score, const std::string& name, int32_t players);
void OfferTopTen(Door& door, const std::string& askFirst);

}  // namespace ak
