// A BBS directory on a fake platform for the drop-file tests and benchmarks: a temporary
// directory, a clock at 14:00 on 10 December 1995, a caller record and a Screen over them,
// and the fixture drop files of testdata/ to place in it.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "dropfiles/caller_state.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "testing/temp_dir.h"

namespace ak {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(testing::SourceDir() + "/dropfiles/testdata/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct FakeBbs {
  // Copies a fixture into the BBS directory under `as` (default: its own name).
  std::string Place(const std::string& fixture, std::string as = "") {
    if (as.empty()) as = fixture.substr(fixture.find_last_of('/') + 1);
    return dir.Write(as, ReadFixture(fixture));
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
