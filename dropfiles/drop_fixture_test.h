// The drop-file test fixture: a fake BBS directory plus helpers to patch drop files, run
// the visit's time bookkeeping and catch the program's end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dropfiles/dropfiles.h"
#include "dropfiles/fake_bbs_test.h"
#include "dropfiles/records.h"
#include "platform/errors.h"

namespace ak {

// Lines of a text (CR LF or LF), for readable comparisons.
inline std::vector<std::string> Lines(const std::string& text) { return SplitLines(text, 1000); }

// The text with 1-based lines replaced.
inline std::string PatchLines(const std::string& crlfText, const std::map<int, std::string>& patch) {
  std::vector<std::string> lines = Lines(crlfText);
  for (const auto& [n, text] : patch) {
    if (lines.size() < static_cast<size_t>(n)) lines.resize(static_cast<size_t>(n));
    lines[static_cast<size_t>(n - 1)] = text;
  }
  LineWriter w;
  for (const std::string& l : lines) w.Add(l);
  return w.data();
}

class DropTest : public ::testing::Test, protected FakeBbs {
 protected:
  DropTest() {
    unsetenv("PCBDAT");
    cs.CrLf = "\r\n";
    cs.Esc = "\x1b";
    cs.SpaceChar = " ";
  }

  // Writes bytes as a drop file and points the caller record at it.
  void UseDropFile(const std::string& name, const std::string& bytes) {
    cs.DropFilePath = dir.Write(name, bytes);
  }

  // The door starts now: time bookkeeping counts from this minute.
  void StartDoor() {
    DateTime t = clock.Now();
    cs.DoorStartMinute = static_cast<int16_t>(t.hour * 60 + t.minute);
  }
  // Time bookkeeping as the status line runs it.
  void Recompute() { RecomputeTimeLeft(cs, clock); }
  // The caller used `minutes` and the sysop raised the level by 10.
  void PlayFor(int minutes) {
    clock.Advance(minutes * 60.0);
    RecomputeTimeLeft(cs, clock);
    cs.SecurityLevel += 10;
  }

  // Runs `f`, which must end the program; returns the exit code.
  int ExitCodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramExit& e) {
      return e.code();
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  std::string ErrorLog() { return dir.Read("PLIGHT.ERR"); }
  // The log names this error at this line code.
  void ExpectLogged(int error, int line) {
    std::string want = "ERROR # " + std::string(error < 0 ? "" : " ") + std::to_string(error) +
                       "  in Line " + std::to_string(line) + " ";
    EXPECT_NE(ErrorLog().find(want), std::string::npos) << "log: " << ErrorLog() << " want " << want;
  }
  std::string LocalRow(int row) { return console.screen().RowText(row); }
};

}  // namespace ak
