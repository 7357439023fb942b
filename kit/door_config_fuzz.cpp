// Fuzz target for the door's configuration file: the input is the file the command line
// names, and the door starts from it on a fake platform whose directory holds a good drop file
// of every format (so the first line can name any of them), then leaves, writing the drop file
// back. A program end is a fine outcome; any other exception, a crash or a sanitizer report is
// a fault. Inputs with '/' or '\' are skipped: the first line is a path, and the door must
// not be sent to read or write outside its test directory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dropfiles/fake_bbs_test.h"
#include "kit/door_harness.h"
#include "platform/errors.h"

namespace {

const std::vector<std::pair<std::string, std::string>>& DropFiles() {
  static const std::vector<std::pair<std::string, std::string>> kFiles = [] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"DOOR.SYS", "DOOR32.SYS", "CALLINFO.BBS", "DORINFO1.DEF",
                             "SFDOORS.DAT", "USERINFO.DAT", "GTUSER.BBS", "TRIBBS.SYS"}) {
      files.emplace_back(name, ak::ReadFixture(name));
    }
    files.emplace_back("PCBOARD.SYS", ak::ReadFixture("pcboard/PCBOARD.SYS"));
    files.emplace_back("USERS.SYS", ak::ReadFixture("pcboard/USERS-1500.SYS"));
    files.emplace_back("MAIN/USERS", ak::ReadFixture("pcboard/USERS"));
    files.emplace_back("PCBOARD.DAT", ak::ReadFixture("pcboard/PCBOARD.DAT"));
    return files;
  }();
  return kFiles;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("TMPDIR") == nullptr) setenv("TMPDIR", "/dev/shm", 1);
  for (const char* name : {"PCBDAT", "PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "IRQ"}) {
    unsetenv(name);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string config(reinterpret_cast<const char*>(data), size);
  if (config.find_first_of("/\\") != std::string::npos) return -1;

  ak::testing::DoorHarness h;
  h.platform.transport = &h.transport;
  h.door.BaseName = "asphalt";
  for (const auto& [name, bytes] : DropFiles()) {
    std::string contents = bytes;
    if (name == "PCBOARD.DAT") {
      const std::string from = "C:\\PCB\\MAIN\\USERS";
      contents.replace(contents.find(from), from.size(), h.dir.path() + "/MAIN/USERS");
    }
    h.dir.Write(name, contents);
  }
  h.dir.Write("ASPHALT.CFG", config);
  try {
    h.door.OpenDoor(h.dir / "ASPHALT.CFG");
    h.door.ExitDoor("Y");
  } catch (const ak::ProgramExit&) {
  }
  return 0;
}
