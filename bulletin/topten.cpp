/*
 * Keeps the top-ten score file and the files built from it. ReadTopTen parses the score file into
 * a TopTenTable, writing a fresh file of ten empty places when none can be read. PlaceScore moves
 * the table's entries around a new score. WriteTopTenBulletins then writes, from the same table
 * and one clock reading, the score file, the plain bulletin, the ANSI bulletin and the scores
 * JSON. UpdateTopTen runs read, place and write under one NamedLock, and OfferTopTen shows the
 * plain bulletin to the caller. The entry points run inside Trapped, so a RuntimeError reaches
 * ReportFatalError carrying the location of the innermost trap it passed through.
 */
#include "bulletin/topten.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "kit/door.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/number.h"
#include "screen/screen.h"

namespace ak {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kEsc = "\x1b";
constexpr size_t kDamagedBelow = 10;  // a score file shorter than this is thrown away

// Only spaces are trimmed, not tabs; a string of blanks alone gives "".
std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Only ASCII letters change, so names differing only in bytes above 127 compare as different.
std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Text lines the way a line-by-line read sees them: a line ends at CR LF, CR or LF; a last
// line without an end still counts; a Ctrl-Z ends the text.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  size_t i = 0;
  bool open = false;
  // Bytes after the first Ctrl-Z are never looked at, line ends included.
  for (; i < text.size() && text[i] != '\x1a'; ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      open = false;
      // A CR LF pair ends one line, not two: "a\r\nb" gives {"a", "b"}, while "a\r\rb" gives {"a",
      // "", "b"}.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
  }
  // "open" is true only when bytes follow the last line end, so "a\r\n" gives {"a"} and "" gives
  // no lines.
  if (open) lines.push_back(cur);
  return lines;
}

// A zero or negative width gives "", so an over-long entry in the plain bulletin gets no padding.
std::string Blanks(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }

// Right-aligned in ten columns; 1234567890 fills them exactly, and a longer negative value just
// widens the line.
std::string Score10(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%10d", v);
  return buf;
}

// Place 10 gives one character more (" 10. "), which FormatTopTen evens out with a smaller lead.
std::string PlaceEntry(int place, const std::string& name) {
  return " " + std::to_string(place) + ". " + name;
}

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Read back by ReadTopTen, this gives ten places of score 0 named "NO NAME", with "<base>.BLT" as
// the bulletin path.
std::string InitialScoreFile(const std::string& baseName) {
  std::string s = TrimBlanks(baseName) + ".BLT" + kCrLf;
  for (int i = 0; i < 10; ++i) s += std::string("0,NO NAME") + kCrLf;
  return s;
}

// The module's error trap: a run-time error inside it is reported at the module's location
// and ends the program.
template <typename Fn>
void Trapped(Door& door, int16_t location, Fn fn) {
  // Only RuntimeError is caught; any other exception passes through unreported.
  try {
    fn();
  } catch (const RuntimeError& e) {
    door.ReportFatalError(location, static_cast<int16_t>(e.number()), e.what());
  }
}

}  // namespace

std::string ScoreFileName(const std::string& baseName) { return TrimBlanks(baseName) + ".BUL"; }

std::string AnsiBulletinPath(const std::string& bulletinPath) {
  // The ANSI bulletin always sits beside the plain one, whichever separator the path uses.
  const size_t fileStart = FileNameStart(bulletinPath);
  std::string dir = bulletinPath.substr(0, fileStart);
  std::string file = bulletinPath.substr(fileStart);
  size_t dot = file.find('.');
  // A dot at index 8 means an eight-character base, so its last character is replaced to keep
  // eight: BULLETIN.5 gives BULLETIG.5.
  if (dot == 8) {
    file[7] = 'G';
  } else if (dot != std::string::npos) {
    // Any other dot gets the G inserted before the first dot of the file part: A.B.C gives AG.B.C.
    file.insert(dot, "G");
  } else if (file.size() < 8) {
    file += "G";
  } else {
    // A base of eight or more characters with no dot is cut to seven plus G, so BULLETIN gives
    // BULLETIG.
    file = file.substr(0, 7) + "G";
  }
  return dir + file;
}

TopTenFiles FormatTopTen(const TopTenTable& t, const std::string& programName,
                         const DateTime& now) {
  TopTenFiles out;
  const std::string rule(79, '=');
  const std::string ansiRule(79, '\xCD');
  const std::string yellow = std::string(kEsc) + "[1;33;40m";

  std::string title = programName + " Top Ten Scores";
  // Centring in 80 columns: the 28-character title "Asphalt Kings Top Ten Scores" gives (80 - 28)
  // / 2 = 26.
  int titleGap = (80 - static_cast<int>(title.size())) / 2;
  std::string updated = "Last updated on " + Two(now.month) + "-" + Two(now.day) + "-" +
                        std::to_string(now.year) + " at " + Two(now.hour) + ":" +
                        Two(now.minute);
  int updatedGap = (80 - static_cast<int>(updated.size())) / 2;

  out.plain += Blanks(titleGap) + title + kCrLf;
  // The ANSI bulletin moves the cursor with ESC[nC where the plain one writes n spaces.
  out.ansi += std::string(kEsc) + "[1;37;40m" + kEsc + "[" + std::to_string(titleGap) + "C" +
              title + kCrLf;
  out.plain += Blanks(updatedGap) + updated + kCrLf;
  out.ansi += std::string(kEsc) + "[1;32;40m" + kEsc + "[" + std::to_string(updatedGap) + "C" +
              updated + kCrLf;
  out.plain += rule + kCrLf;
  out.ansi += yellow + ansiRule + kCrLf;

  // The score file goes first line the bulletin path, then one "number,name" line per place, which
  // is the layout ReadTopTen parses back.
  out.score += t.BulletinPath + kCrLf;
  for (int i = 0; i < 10; ++i) {
    int place = i + 1;
    std::string entry = PlaceEntry(place, t.Name[i]);
    // With lead 10 before " 1." and 9 before " 10.", the period ends up in the same column for
    // every place.
    int lead = place < 10 ? 10 : 9;
    std::string left = Blanks(lead) + entry;
    out.score += ConsoleNumber(t.Score[i]) + "," + t.Name[i] + kCrLf;
    // Padding the left part to 56 characters puts every ten-wide score in the same column: lead 10
    // plus " 1. Smoky" (9) is 19, plus 37 blanks is 56.
    out.plain += left + Blanks(56 - static_cast<int>(left.size())) + Score10(t.Score[i]) + kCrLf;
    // Place 1 is red and the rest cyan; the colour is sent again before the score.
    std::string colour = std::string(kEsc) + (place == 1 ? "[1;31;40m" : "[1;36;40m");
    // lead + 1 + entry + move comes to 60 for every place: place 1 with " 1. Smoky" gives 11 + 9 +
    // 40, place 10 with " 10. Tenth Man" gives 10 + 14 + 36.
    int move = (place < 10 ? 49 : 50) - static_cast<int>(entry.size());
    // A name too long for its column would give a meaningless backward count.
    if (move < 1) move = 1;
    out.ansi += colour + kEsc + "[" + std::to_string(lead + 1) + "C" + entry + colour + kEsc +
                "[" + std::to_string(move) + "C" + Score10(t.Score[i]) + kCrLf;
  }
  out.plain += rule + kCrLf;
  out.ansi += yellow + ansiRule + kCrLf;
  return out;
}

TopTenTable ReadTopTen(const Files& files, const std::string& baseName) {
  TopTenTable t;
  t.ScoreFile = ScoreFileName(baseName);
  // When FileOpenable gives -1, a file shorter than kDamagedBelow bytes is removed, so the read
  // below finds none and a fresh file is written.
  if (FileOpenable(files, t.ScoreFile) == -1) {
    std::optional<std::string> now = files.Read(t.ScoreFile);
    if (now && now->size() < kDamagedBelow) files.Remove(t.ScoreFile);
  }
  std::optional<std::string> text = files.Read(t.ScoreFile);
  if (!text) {
    // Written and then read back, so the table always comes from what is on disk; a second failed
    // read is a File not found error.
    files.ReplaceWhole(t.ScoreFile, InitialScoreFile(baseName));
    text = files.Read(t.ScoreFile);
    if (!text) throw RuntimeError(kErrFileNotFound, t.ScoreFile + ": File not found");
  }
  std::vector<std::string> lines = SplitLines(*text);
  // Needs the path line plus ten place lines; lines past the eleventh are ignored.
  if (lines.size() < 11) throw RuntimeError(kErrInputPastEnd, t.ScoreFile + ": Input past end");
  t.BulletinPath = lines[0];
  for (int i = 0; i < 10; ++i) {
    const std::string& line = lines[static_cast<size_t>(i) + 1];
    size_t comma = line.find(',');
    if (comma == std::string::npos) continue;  // score 0, no name
    // Everything after the first comma is the name, later commas included ("Smoky, Jr.").
    t.Score[i] = ToInt32(std::string_view(line).substr(0, comma));
    t.Name[i] = line.substr(comma + 1);
  }
  return t;
}

bool PlaceScore(TopTenTable& t, int32_t score, const std::string& userName) {
  // Matching is by uppercase ASCII only; the stored name keeps the case ProperCaseName gives it.
  const std::string wanted = UpperAscii(userName);
  int remembered = 9;  // without an entry of the player's, the last place falls off
  for (int i = 0; i < 10; ++i) {
    if (UpperAscii(t.Name[i]) == wanted) {
      if (t.Score[i] >= score) return false;  // a player only moves up
      remembered = i;
      break;
    }
  }
  // When the player already holds a place, its score is below the new one, so this search stops at
  // or before "remembered".
  int place = -1;
  for (int i = 0; i < 10; ++i) {
    if (t.Score[i] < score) {  // ties keep the older entry ahead
      place = i;
      break;
    }
  }
  if (place < 0) return false;
  // Shifting from "remembered" overwrites the player's old entry. For example, Cy at index 2
  // scoring 8500 under 9000 and 8000 moves Bo from 1 to 2 and takes place 1, while places 3 and
  // below stay as they were.
  for (int j = remembered; j > place; --j) {
    t.Score[j] = t.Score[j - 1];
    t.Name[j] = t.Name[j - 1];
  }
  t.Score[place] = score;
  t.Name[place] = userName;
  ProperCaseName(t.Name[place]);
  return true;
}

ScoresSnapshot TopTenSnapshot(Door& door, const TopTenTable& t, int32_t players,
                              const DateTime& now) {
  ScoresSnapshot s;
  s.game = door.cs().ProgramName;
  for (int i = 0; i < 10; ++i) {
    // Each kept entry carries its own place number, so a gap left by an empty place does not
    // renumber the ones below it.
    if (!IsEmptyPlace(t.Score[i], t.Name[i])) s.topTen.push_back({i + 1, t.Name[i], t.Score[i]});
  }
  s.lastWinner = ReadLastWinner(door.platform().files);
  s.players = players;
  s.written = now;
  return s;
}

void WriteTopTenBulletins(Door& door, const TopTenTable& t, int32_t players) {
  Trapped(door, kLocWriteTopTen, [&] {
    const Files& files = door.platform().files;
    // One clock reading dates the bulletins and the JSON alike.
    DateTime now = door.platform().clock.Now();
    TopTenFiles out = FormatTopTen(t, door.cs().ProgramName, now);
    // The plain bulletin is written first; a bad bulletin directory fails here and is reported at
    // kLocWriteTopTen.
    files.ReplaceWhole(t.BulletinPath, out.plain);
    files.ReplaceWhole(t.ScoreFile, out.score);
    files.ReplaceWhole(AnsiBulletinPath(t.BulletinPath), out.ansi);
    files.ReplaceWhole(ScoresJsonPath(t.BulletinPath),
                       FormatScoresJson(TopTenSnapshot(door, t, players, now)));
  });
}

void UpdateTopTen(Door& door, int32_t score, const std::string& name, int32_t players) {
  Trapped(door, kLocUpdateTopTen, [&] {
    const Files& files = door.platform().files;
    // Two nodes updating at once must not lose each other's entry.
    NamedLock lock(files, ScoreFileName(door.BaseName));
    TopTenTable t;
    Trapped(door, kLocReadTopTen, [&] { t = ReadTopTen(files, door.BaseName); });
    // The result is ignored: every update rewrites all the files, even when no place changed.
    PlaceScore(t, score, name);
    WriteTopTenBulletins(door, t, players);
  });
}

void OfferTopTen(Door& door, const std::string& askFirst) {
  Trapped(door, kLocOfferTopTen, [&] {
    CallerState& cs = door.cs();
    const Files& files = door.platform().files;
    door.ClearScreen(0);
    // Only "Y" in either case asks, and only an "N" reply in either case skips the list.
    if (UpperAscii(askFirst) == "Y") {
      door.DisplayText(
          std::string_view("                Would you like to see the Top Ten List? [Y/n] > "),
          14, 0, 0, 0, 11, 1, 0, 0, 0, 0);
      door.InputField(1, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
      if (UpperAscii(cs.InputResult) == "N") return;
    }
    std::string scoreFile = ScoreFileName(door.BaseName);
    std::string bulletinPath;
    // Unlike ReadTopTen, no fresh score file is made here; without one, bulletinPath stays empty
    // and the error below is raised.
    if (FileOpenable(files, scoreFile) == -1) {
      std::optional<std::string> text = files.Read(scoreFile);
      if (!text) throw RuntimeError(kErrFileNotFound, scoreFile + ": File not found");
      // A damaged file is deleted and the caller gets an apology instead of a fatal error.
      if (text->size() < kDamagedBelow) {
        files.Remove(scoreFile);
        door.NewLines(2);
        door.DisplayText(std::string_view("Sorry, couldn't find the Top Ten List!"), 12, 0, 0, 1,
                         0, 0, 1, 1, 0, 0);
        door.PressEnter();
        return;
      }
      std::vector<std::string> lines = SplitLines(*text);
      // A file of ten bytes or more can still give no lines, for example when it starts with
      // Ctrl-Z.
      if (lines.empty()) throw RuntimeError(kErrInputPastEnd, scoreFile + ": Input past end");
      bulletinPath = lines[0];
    }
    // Clears the question before the list is drawn.
    door.ClearScreen(0);
    if (bulletinPath.empty()) throw RuntimeError(kErrBadFileName, "no bulletin path");
    std::optional<std::string> bulletin = files.Read(bulletinPath);
    if (!bulletin) throw RuntimeError(kErrFileNotFound, bulletinPath + ": File not found");
    std::vector<std::string> lines = SplitLines(*bulletin);
    // Exactly fourteen lines are shown (title, date, rule, ten places, rule), each in the colour
    // at the same index of kColours.
    if (lines.size() < 14) throw RuntimeError(kErrInputPastEnd, bulletinPath + ": Input past end");
    static constexpr int16_t kColours[14] = {15, 10, 14, 12, 11, 11, 11, 11, 11, 11, 11, 11, 11, 14};
    for (size_t i = 0; i < 14; ++i) {
      door.DisplayText(std::string_view(lines[i]), kColours[i], 0, 0, 0, 0, 0, 1, 0, 0, 0);
    }
    door.PressEnter();
  });
}

}  // namespace ak
