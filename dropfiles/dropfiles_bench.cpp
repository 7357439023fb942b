// Reading each drop-file format from a BBS directory, fixture files as real BBSes write them.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dropfiles/dropfiles.h"
#include "platform/platform.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(testing::SourceDir() + "/dropfiles/testdata/" + name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Bbs {
  Bbs() {
    for (const char* f : {"DOOR.SYS", "CALLINFO.BBS", "DORINFO1.DEF", "SFDOORS.DAT",
                          "USERINFO.DAT", "GTUSER.BBS", "TRIBBS.SYS"}) {
      dir.Write(f, Fixture(f));
    }
    dir.Write("PCBOARD.SYS", Fixture("pcboard/PCBOARD.SYS"));
    dir.Write("USERS.SYS", Fixture("pcboard/USERS-1500.SYS"));
    dir.Write("MAIN/USERS", Fixture("pcboard/USERS"));
    std::string dat = Fixture("pcboard/PCBOARD.DAT");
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

void ReadFormat(benchmark::State& state, const char* name, void (*read)(Screen&)) {
  Bbs bbs;
  for (auto _ : state) {
    bbs.cs = CallerState{};
    bbs.cs.ComPort = 1;
    bbs.cs.NodeNumber = 1;
    bbs.cs.DropFilePath = bbs.dir / name;
    read(bbs.s);
    benchmark::DoNotOptimize(bbs.cs.UserName);
  }
}

BENCHMARK_CAPTURE(ReadFormat, PcboardSys, "PCBOARD.SYS", ReadPcboardSys);
BENCHMARK_CAPTURE(ReadFormat, UsersSys, "USERS.SYS", ReadUsersSys);
BENCHMARK_CAPTURE(ReadFormat, DoorSys, "DOOR.SYS", ReadDoorSys);
BENCHMARK_CAPTURE(ReadFormat, CallInfo, "CALLINFO.BBS", ReadCallInfo);
BENCHMARK_CAPTURE(ReadFormat, Dorinfo, "DORINFO1.DEF", ReadDorinfo);
BENCHMARK_CAPTURE(ReadFormat, SfDoors, "SFDOORS.DAT", ReadSfDoors);
BENCHMARK_CAPTURE(ReadFormat, UserInfo, "USERINFO.DAT", ReadUserInfo);
BENCHMARK_CAPTURE(ReadFormat, GtUser, "GTUSER.BBS", ReadGtUser);
BENCHMARK_CAPTURE(ReadFormat, Tribbs, "TRIBBS.SYS", ReadTribbs);

}  // namespace
}  // namespace ak
