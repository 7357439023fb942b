// A Screen on a fake platform for the drop-file tests: a temporary BBS directory, a clock at
// 14:00 on 10 December 1995, and helpers to place fixtures and catch the program's end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "dropfiles/dropfiles.h"
#include "dropfiles/records.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "testing/temp_dir.h"

namespace ak {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(testing::SourceDir() + "/dropfiles/testdata/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "fixture " << name;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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

class DropTest : public ::testing::Test {
 protected:
  DropTest() {
    unsetenv("PCBDAT");
    cs.CrLf = "\r\n";
    cs.Esc = "\x1b";
    cs.SpaceChar = " ";
  }

  // Copies a fixture into the BBS directory under `as` (default: its own name).
  std::string Place(const std::string& fixture, std::string as = "") {
    if (as.empty()) as = fixture.substr(fixture.find_last_of('/') + 1);
    return dir.Write(as, ReadFixture(fixture));
  }
  // Writes bytes as a drop file and points the caller record at it.
  void UseDropFile(const std::string& name, const std::string& bytes) {
    cs.DropFilePath = dir.Write(name, bytes);
  }
  // The three PCBoard files, with PCBOARD.DAT naming the users file in this directory.
  void PlacePcboard() {
    Place("pcboard/PCBOARD.SYS");
    Place("pcboard/USERS", "MAIN/USERS");
    std::string dat = ReadFixture("pcboard/PCBOARD.DAT");
    std::string from = "C:\\PCB\\MAIN\\USERS";
    dat.replace(dat.find(from), from.size(), dir.path() + "\\MAIN\\USERS");
    dir.Write("PCBOARD.DAT", dat);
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

  testing::TempDir dir;
  FakeClock clock{DateTime{1995, 12, 10, 14, 0, 0}};
  ScriptedRandom random;
  Console console;
  Files files{dir.path()};
  Platform platform{clock, random, console, files, nullptr};
  CallerState cs;
  Screen s{cs, platform};
};

}  // namespace ak
