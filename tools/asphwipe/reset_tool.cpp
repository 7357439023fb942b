#include "tools/asphwipe/reset_tool.h"

#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/scores_json.h"

namespace ak {
namespace {

constexpr int kQuestionColour = 11;  // light cyan
constexpr int kWorkColour = 15;      // white
constexpr int kNotColour = 12;       // light red
constexpr const char* kGameName = "Asphalt Kings";
constexpr const char* kDefaultBulletin = "asphalt.BLT";

void Put(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A message after two empty lines.
void PutMessage(std::ostream& out, std::string_view text) {
  Put(out, "\r\n\r\n");
  Put(out, text);
  Put(out, "\r\n");
  out.flush();
}

// Every spelling of the name goes: a sysop who unpacked in upper case and a game that wrote
// mixed case may have left two.
void DeleteAllSpellings(const Files& files, std::string_view name) {
  for (const std::string& match : files.AllCaseMatches(std::string(name))) files.Remove(match);
}

// The plain bulletin's path: line 1 of the score file, where the sysop may have moved it.
// A score file too short to hold one (the game throws such a file away) names nothing.
std::string BulletinPath(const Files& files) {
  std::optional<std::string> score = files.Read(std::string(kResetFiles[1]));
  if (score && score->size() >= 10) {
    std::string first = score->substr(0, score->find_first_of("\r\n\x1a"));
    if (first.find_first_not_of(' ') != std::string::npos) return first;
  }
  return kDefaultBulletin;
}

// Every call holds its player's lock in the lock file of player.dat; holding the whole file
// shows that no call is in progress and keeps new ones waiting until the files are gone.
// Not held (and the reason on `err`) while a call is in progress.
KeyLock LockOutCalls(const Files& files, std::ostream& err) {
  try {
    KeyLock lock = KeyLock::TakeWhole(files, std::string(kResetFiles[0]));
    if (!lock.is_held()) {
      err << "asphwipe: a player is in the game right now; nothing was deleted. Run it again "
             "when no call is in progress.\n";
    }
    return lock;
  } catch (const RuntimeError& e) {
    err << "asphwipe: " << e.what() << "\n";
    return KeyLock();
  }
}

}  // namespace

int ResetTool(FieldInput& input, std::ostream& out, std::ostream& err, const Files& files,
              Clock& clock) {
  // Looked at before the question, so the sysop does not answer it for nothing; not held
  // while asking, so no caller waits on the sysop.
  if (!LockOutCalls(files, err).is_held()) return 1;
  Put(out, AnsiClearScreen());
  Put(out, AnsiColor(kQuestionColour));
  std::optional<std::string> answer = input.ReadField(
      [&] { Put(out, "Are you sure you want to RESET Asphalt Kings? [Y/N]"); });
  if (!answer) {
    Put(out, kAnsiReset);
    Put(out, "\r\n");
    out.flush();
    err << "asphwipe: the input ended without an answer; nothing was deleted\n";
    return 1;
  }

  if (*answer != "Y" && *answer != "y") {
    Put(out, AnsiColor(kNotColour));
    PutMessage(out, "Asphalt Kings has NOT been RESET!");
    Put(out, kAnsiReset);
    out.flush();
    return 0;
  }

  KeyLock noCalls = LockOutCalls(files, err);
  if (!noCalls.is_held()) {
    Put(out, kAnsiReset);
    Put(out, "\r\n");
    out.flush();
    return 1;
  }
  // Deleting only what exists does what creating each file before deleting it was for: the
  // same messages and no file left behind, whether or not the files were there.
  std::string scoresJson;
  try {
    scoresJson = ScoresJsonPath(BulletinPath(files));
    Put(out, AnsiColor(kWorkColour));
    PutMessage(out, "Deleting Player Information...");
    DeleteAllSpellings(files, kResetFiles[0]);
    PutMessage(out, "Deleting High Score Information & Bulletins...");
    for (size_t i = 1; i < kResetFiles.size(); ++i) DeleteAllSpellings(files, kResetFiles[i]);
    // What a game or installer killed in the middle of a rewrite left behind.
    for (std::string_view name : kResetFiles) files.RemoveAbandonedRewrites(std::string(name));
    for (const std::string& name : {std::string("asphalt.cfg"), std::string("lastwin.dat"),
                                    BulletinPath(files), scoresJson}) {
      files.RemoveAbandonedRewrites(name);
    }
  } catch (const RuntimeError& e) {
    // The detail names the file and the reason.
    Put(out, kAnsiReset);
    out.flush();
    err << "asphwipe: cannot delete " << e.what() << "\n";
    return 1;
  }
  // A web page showing the league must not go on showing the old one.
  try {
    ScoresSnapshot empty;
    empty.game = kGameName;
    empty.lastWinner = ReadLastWinner(files);
    empty.written = clock.Now();
    files.ReplaceWhole(scoresJson, FormatScoresJson(empty));
  } catch (const RuntimeError& e) {
    Put(out, kAnsiReset);
    out.flush();
    err << "asphwipe: cannot write " << e.what() << "\n";
    return 1;
  }
  Put(out, AnsiColor(kQuestionColour));
  PutMessage(out, "Thank you!  Asphalt Kings has now been RESET!");
  Put(out, kAnsiReset);
  out.flush();
  return 0;
}

}  // namespace ak
