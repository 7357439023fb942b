// Random and mutated drop files through every reader (and, when a read succeeds, its
// writer). A program end (failure screen, fatal-error report) is a fine outcome; anything
// else escaping, a crash or a sanitizer report is a fault. Fixed seed, so a failure repeats.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "dropfiles/drop_fixture_test.h"

namespace ak {
namespace {

struct Target {
  const char* fixture;  // under testdata/
  const char* name;     // the drop file's name in the BBS directory
  void (*read)(Screen&);
  void (*write)(Screen&);  // null: the format is never written
};

const Target kTargets[] = {
    {"DOOR.SYS", "DOOR.SYS", ReadDoorSys, WriteDoorSys},
    {"CALLINFO.BBS", "CALLINFO.BBS", ReadCallInfo, WriteCallInfo},
    {"DORINFO1.DEF", "DORINFO1.DEF", ReadDorinfo, WriteDorinfo},
    {"SFDOORS.DAT", "SFDOORS.DAT", ReadSfDoors, WriteSfDoors},
    {"USERINFO.DAT", "USERINFO.DAT", ReadUserInfo, WriteUserInfo},
    {"GTUSER.BBS", "GTUSER.BBS", ReadGtUser, nullptr},
    {"TRIBBS.SYS", "TRIBBS.SYS", ReadTribbs, WriteTribbs},
    {"pcboard/PCBOARD.SYS", "PCBOARD.SYS", ReadPcboardSys, WritePcboardSys},
    {"pcboard/USERS-1500.SYS", "USERS.SYS", ReadUsersSys, WriteUsersSys},
    {"DOOR32.SYS", "DOOR32.SYS", ReadDoor32Sys, WriteDoor32Sys},
};

class Fuzzer {
 public:
  explicit Fuzzer(uint32_t seed) : rng_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  char Byte() { return static_cast<char>(Below(256)); }

  std::string Random() {
    static const char kAlphabet[] = "0123456789 -:,./\\\r\n\x1aLOCALCOMYN";
    std::string out;
    int n = Below(4) == 0 ? Below(20000) : Below(600);
    bool binary = Below(2) == 0;
    for (int i = 0; i < n; ++i) {
      out += binary ? Byte() : kAlphabet[Below(sizeof kAlphabet - 1)];
    }
    return out;
  }

  std::string Mutate(std::string s) {
    int rounds = 1 + Below(6);
    for (int r = 0; r < rounds; ++r) {
      size_t at = s.empty() ? 0 : static_cast<size_t>(Below(static_cast<int>(s.size())));
      switch (Below(8)) {
        case 0:  // flip a byte
          if (!s.empty()) s[at] = Byte();
          break;
        case 1:  // cut the file short
          s.resize(at);
          break;
        case 2:  // a very long line
          s.insert(at, std::string(10000, Below(2) ? '9' : 'X'));
          break;
        case 3:  // a number too large for any field
          s.insert(at, "99999999999999999999");
          break;
        case 4:  // drop a line end
          if (size_t nl = s.find('\n', at); nl != std::string::npos) s.erase(nl, 1);
          break;
        case 5:  // odd bytes
          s.insert(at, std::string(1, "\0\x1a\r\n- "[Below(6)]));
          break;
        case 6:  // repeat a stretch
          s.insert(at, s.substr(at, static_cast<size_t>(Below(200))));
          break;
        case 7:  // minus signs and blanks where digits were
          for (size_t i = at; i < s.size() && i < at + 8; ++i)
            if (s[i] >= '0' && s[i] <= '9') s[i] = Below(2) ? '-' : ' ';
          break;
      }
    }
    return s;
  }

 private:
  std::mt19937 rng_;
};

class DropFuzz : public DropTest {
 protected:
  // Runs one reader (and, when `write`, its writer) over the files as they are now.
  // Writers replace files with a synced rename, which is slow on a busy disk, so only some
  // runs write.
  void RunOnce(const Target& t, bool write) {
    cs = CallerState{};
    cs.ComPort = 1;
    cs.NodeNumber = 1;
    cs.DropFilePath = dir / t.name;
    StartDoor();
    try {
      t.read(s);
      RecomputeTimeLeft(cs, clock);
      ++reads_ok;
      if (write && t.write) {
        t.write(s);
        ++writes_ok;
      }
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code(), 0);
    }
  }

  int reads_ok = 0;
  int writes_ok = 0;
};

TEST_F(DropFuzz, RandomAndMutatedFilesEndCleanly) {
  Fuzzer fz(20251212);
  const std::string pcbSys = ReadFixture("pcboard/PCBOARD.SYS");
  const std::string users = ReadFixture("pcboard/USERS");
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    const std::string original = ReadFixture(t.fixture);
    const bool pcboard = t.write == WritePcboardSys || t.write == WriteUsersSys;
    if (pcboard) PlacePcboard();
    if (t.write == WriteUserInfo) Place("DOOR.SYS");
    const std::string dat = dir.Read("PCBOARD.DAT");
    bool companionsChanged = false;
    for (int i = 0; i < 100; ++i) {
      // The PCBoard readers also depend on PCBOARD.SYS, PCBOARD.DAT and the users file:
      // sometimes those are damaged too, and they are put back after a damaged or written run.
      if (pcboard && companionsChanged) {
        if (t.write == WriteUsersSys) dir.Write("PCBOARD.SYS", pcbSys);
        dir.Write("PCBOARD.DAT", dat);
        dir.Write("MAIN/USERS", users);
      }
      companionsChanged = false;
      dir.Write(t.name, i % 4 == 0 ? fz.Random() : fz.Mutate(original));
      if (pcboard && fz.Below(4) == 0) {
        companionsChanged = true;
        switch (fz.Below(3)) {
          case 0:
            if (t.write == WriteUsersSys) dir.Write("PCBOARD.SYS", fz.Mutate(pcbSys));
            break;
          case 1: dir.Write("PCBOARD.DAT", fz.Mutate(dat)); break;
          case 2: dir.Write("MAIN/USERS", fz.Mutate(users)); break;
        }
      }
      const bool write = i % 8 == 1;
      RunOnce(t, write);
      companionsChanged = companionsChanged || write;
      if (i % 32 == 0) files.Remove("PLIGHT.ERR");
    }
  }
  // Both outcomes were reached: the inputs were not all rejected at the first check.
  EXPECT_GT(reads_ok, 200);
  EXPECT_GT(writes_ok, 20);
  std::printf("%d reads and %d writes ended normally\n", reads_ok, writes_ok);
}

}  // namespace
}  // namespace ak
