// Reading each drop-file format from a BBS directory, fixture files as real BBSes write them.
#include <benchmark/benchmark.h>

#include "dropfiles/dropfiles.h"
#include "dropfiles/fake_bbs_test.h"

namespace ak {
namespace {

// Every format's fixture in one BBS directory.
struct Bbs : FakeBbs {
  Bbs() {
    for (const char* f : {"DOOR.SYS", "CALLINFO.BBS", "DORINFO1.DEF", "SFDOORS.DAT",
                          "USERINFO.DAT", "GTUSER.BBS", "TRIBBS.SYS", "DOOR32.SYS"}) {
      Place(f);
    }
    PlacePcboard();
    // The USERS.SYS reader also needs the PCBoard files that PlacePcboard laid down; the
    // 1500-version fixture is placed under the name USERS.SYS.
    Place("pcboard/USERS-1500.SYS", "USERS.SYS");
  }
};

void ReadFormat(benchmark::State& state, const char* name, void (*read)(Screen&)) {
  Bbs bbs;
  for (auto _ : state) {
    // Each iteration starts from a fresh caller record so nothing from the previous read carries
    // over. Port and node are preset because the GTUSER.BBS reader leaves them as the caller sets
    // them.
    bbs.cs = CallerState{};
    bbs.cs.ComPort = 1;
    bbs.cs.NodeNumber = 1;
    bbs.cs.DropFilePath = bbs.dir / name;
    read(bbs.s);
    // Keeps the compiler from dropping the read as having no effect.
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
BENCHMARK_CAPTURE(ReadFormat, Door32Sys, "DOOR32.SYS", ReadDoor32Sys);

}  // namespace
}  // namespace ak
