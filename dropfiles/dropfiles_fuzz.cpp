// Fuzz target for one drop-file format (AK_FUZZ_DROP_FILE names it): the input is read as
// that drop file; when the read succeeds the file is written back, and what the door wrote
// must read again and, after at most a few write-backs, write back to the same bytes. A
// program end (failure screen, fatal-error report) is a fine outcome; any other exception, a
// crash or a sanitizer report is a fault.
//
// The input may carry the format's companion files after a line "=====" each (for PCBoard
// the users file, for USERS.SYS also PCBOARD.SYS, for USERINFO.DAT the DOOR.SYS beside it);
// a companion not given is the fixture. PCBOARD.DAT is not fuzzed: it names the users file
// by path, and a fuzzed path could reach files outside the test directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dropfiles/dropfiles.h"
#include "dropfiles/fake_bbs_test.h"
#include "platform/errors.h"

#ifndef AK_FUZZ_DROP_FILE
#error "AK_FUZZ_DROP_FILE must name the drop file"
#endif

namespace ak {
namespace {

struct Format {
  const char* name;
  void (*read)(Screen&);
  void (*write)(Screen&);  // null: never written back
  std::vector<std::string> companions;  // in the order they follow the drop file
};

const Format& TheFormat() {
  static const std::vector<Format> kFormats = {
      {"DOOR.SYS", ReadDoorSys, WriteDoorSys, {}},
      {"DOOR32.SYS", ReadDoor32Sys, WriteDoor32Sys, {}},
      {"CALLINFO.BBS", ReadCallInfo, WriteCallInfo, {}},
      {"DORINFO1.DEF", ReadDorinfo, WriteDorinfo, {}},
      {"SFDOORS.DAT", ReadSfDoors, WriteSfDoors, {}},
      {"USERINFO.DAT", ReadUserInfo, WriteUserInfo, {"DOOR.SYS"}},
      {"GTUSER.BBS", ReadGtUser, nullptr, {}},
      {"TRIBBS.SYS", ReadTribbs, WriteTribbs, {}},
      {"PCBOARD.SYS", ReadPcboardSys, WritePcboardSys, {"MAIN/USERS"}},
      {"USERS.SYS", ReadUsersSys, WriteUsersSys, {"PCBOARD.SYS", "MAIN/USERS"}},
  };
  for (const Format& f : kFormats) {
    if (std::strcmp(f.name, AK_FUZZ_DROP_FILE) == 0) return f;
  }
  std::abort();
}

bool Is(const Format& f, const char* name) { return std::strcmp(f.name, name) == 0; }

std::vector<std::string> SplitParts(const std::string& in) {
  static const std::string kSeparator = "\n=====\n";
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = in.find(kSeparator, from);
    if (at == std::string::npos) break;
    parts.push_back(in.substr(from, at - from));
    from = at + kSeparator.size();
  }
  parts.push_back(in.substr(from));
  return parts;
}

// The files the door wrote back, for comparison.
std::string Written(FakeBbs& b, const Format& f) {
  std::string all = b.dir.Read(f.name);
  if (Is(f, "USERS.SYS") || Is(f, "PCBOARD.SYS")) all += "\n=====\n" + b.dir.Read("MAIN/USERS");
  return all;
}

// Reads the drop file (and writes it back); false when the program ended instead.
bool ReadAndWrite(FakeBbs& b, const Format& f) {
  b.cs = CallerState{};
  b.cs.CrLf = "\r\n";
  b.cs.Esc = "\x1b";
  b.cs.SpaceChar = " ";
  b.cs.ComPort = 1;
  b.cs.NodeNumber = 1;
  b.cs.DropFilePath = b.dir / f.name;
  DateTime t = b.clock.Now();
  b.cs.DoorStartMinute = static_cast<int16_t>(t.hour * 60 + t.minute);
  try {
    f.read(b.s);
    RecomputeTimeLeft(b.cs, b.clock);
    if (f.write != nullptr) f.write(b.s);
    return true;
  } catch (const ProgramExit& e) {
    if (e.code() != 0) {
      std::fprintf(stderr, "the program ended with code %d\n", e.code());
      std::abort();
    }
    return false;
  }
}

}  // namespace
}  // namespace ak

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Temporary directories in memory: every run writes files and syncs them.
  if (std::getenv("TMPDIR") == nullptr) setenv("TMPDIR", "/dev/shm", 1);
  unsetenv("PCBDAT");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ak;
  const Format& f = TheFormat();
  std::vector<std::string> parts =
      SplitParts(std::string(reinterpret_cast<const char*>(data), size));
  if (parts.size() > f.companions.size() + 1) return -1;

  FakeBbs b;
  if (Is(f, "PCBOARD.SYS") || Is(f, "USERS.SYS")) b.PlacePcboard();
  if (Is(f, "USERINFO.DAT")) b.Place("DOOR.SYS");
  for (size_t i = 1; i < parts.size(); ++i) b.dir.Write(f.companions[i - 1], parts[i]);
  b.dir.Write(f.name, parts[0]);

  if (!ReadAndWrite(b, f) || f.write == nullptr) return 0;
  // A malformed field may be put right over a few write-backs (a short date gains its
  // dashes); after that the file must stay as it is.
  std::string previous = Written(b, f);
  for (int round = 0; round < 4; ++round) {
    if (!ReadAndWrite(b, f)) {
      std::fprintf(stderr, "the door cannot read back the %s it wrote:\n%s\n", f.name,
                   previous.c_str());
      std::abort();
    }
    std::string now = Written(b, f);
    if (now == previous) return 0;
    previous = std::move(now);
  }
  std::fprintf(stderr, "%s changes at every write-back:\n%s\n", f.name, previous.c_str());
  std::abort();
}
