// Test harness: a Door on a fake platform (fake clock, scripted randomness and keys, a
// temporary game directory, a transport that records every byte).
#pragma once

#include <memory>
#include <string>

#include "kit/door.h"
#include "platform/platform.h"
#include "testing/temp_dir.h"

namespace ak::testing {

struct DoorHarness {
  explicit DoorHarness(DateTime start = {2026, 12, 12, 14, 0, 0})
      : clock(start), files(dir.path()), platform{clock, random, console, files, nullptr},
        door(platform) {}

  // A caller on the fake transport with ANSI and colours, as after a drop-file start.
  void RemoteCaller() {
    transport.Open();
    platform.transport = &transport;
    CallerState& cs = door.cs();
    cs.LocalMode = 0;
    cs.LocalDisplay = -1;
    cs.AnsiMode = -1;
    cs.ColorMode = -1;
    cs.BaudRate = "38400";
    cs.UserName = "JOHN DOE";
    cs.NodeNumber = 1;
    cs.TimeLeftAtEntry = 60;
    cs.Esc = "\x1b";
    cs.CrLf = "\r\n";
    cs.SpaceChar = " ";
    cs.CursorRow = 1;
    cs.CursorCol = 1;
  }

  // Everything the caller has received so far.
  std::string Sent() { return transport.All(); }
  void ClearSent() {
    transport.Flush();
    transport.sent.clear();
  }

  TempDir dir;
  FakeClock clock;
  ScriptedRandom random;
  Console console;
  Files files;
  FakeTransport transport;
  Platform platform;
  Door door;
};

}  // namespace ak::testing
