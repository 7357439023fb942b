// DOOR32.SYS, the eleven-line drop file today's BBS software writes for native doors: how
// the caller is connected (comm type and handle), who the caller is, and the time left.
//
//   1 comm type (0 local, 1 serial, 2 telnet)   7 alias
//   2 comm or socket handle                     8 security level
//   3 speed                                     9 minutes left
//   4 BBS software name                        10 emulation (0 ASCII, 1 ANSI, 2-4 count as ANSI)
//   5 user record (1-based)                    11 node
//   6 real name
//
// Only lines 8 and 9 go back; every other line is written as it was read, with the line
// end the BBS used.
#include <algorithm>
#include <cstdint>

#include "dropfiles/drop_common.h"
#include "dropfiles/dropfiles.h"
#include "dropfiles/records.h"
#include "platform/files.h"

namespace ak {

namespace {

constexpr size_t kDoor32Lines = 11;
// Some BBS programs give the time left in seconds; no call has more than a day of minutes.
constexpr int32_t kMostMinutes = 1440;

// Line 2: an empty line names no handle, which is the caller on standard input and output
// (descriptor 0 would be that too, but only by accident).
int32_t HandleOf(const LineTable& f) { return f.Text(2).empty() ? -1 : f.Int32(2); }

LineTable Door32Table(const std::string& bytes) {
  return LineTable(SplitLines(bytes, kDoor32Lines), kDoor32Lines);
}

}  // namespace

Door32Link Door32LinkOf(int16_t commType, int32_t handle) {
  if (commType != 1 && commType != 2) return Door32Link::kLocal;
  if (handle < 0) return Door32Link::kStdio;
  return commType == 1 ? Door32Link::kSerial : Door32Link::kSocket;
}

Door32Link PeekDoor32Link(const Files& files, const std::string& path) {
  try {
    LineTable f = Door32Table(ReadDropBytes(files, path));
    return Door32LinkOf(f.Int16(1), HandleOf(f));
  } catch (const RuntimeError&) {
    return Door32Link::kLocal;  // the reader reports it when the door starts
  }
}

void ReadDoor32Sys(Screen& s) {
  CallerState& cs = s.cs();
  cs.DropFileType = 11;
  CheckDropFile(s, cs.DropFilePath, kCodeDoor32Sys);
  WithErrorTrap(s, kCodeDoor32Sys, [&] {
    const std::string bytes = ReadDropBytes(s.platform().files, cs.DropFilePath);
    LineTable f = Door32Table(bytes);
    for (size_t n = 1; n <= kDoor32Lines; ++n) cs.Door32Lines[n - 1] = f.Raw(n);
    cs.Door32LineEnd = LineEndOf(bytes);

    cs.Door32CommType = f.Int16(1);
    cs.Door32Handle = HandleOf(f);
    cs.BaudRate = f.Text(3);
    cs.ComPort = 0;
    if (Door32LinkOf(cs.Door32CommType, cs.Door32Handle) == Door32Link::kLocal) {
      cs.BaudRate = "LOCAL";
      cs.LocalMode = 1;
    }
    cs.PortSpeed = cs.BaudRate;
    cs.Door32Software = f.Text(4);
    cs.UserRecord = f.ClampedInt16(5);  // some BBSes number their users past 32767
    cs.UserName = f.Text(6);
    cs.Alias = f.Text(7);
    if (cs.UserName.empty()) NameFromAliasLine(cs);
    cs.SecurityLevel = f.Int32(8);
    int32_t left = f.Int32(9);
    cs.Door32Seconds = left > kMostMinutes ? 1 : 0;
    if (cs.Door32Seconds == 1) left /= 60;
    cs.TimeLeftAtEntry = static_cast<int16_t>(std::clamp<int32_t>(left, INT16_MIN, INT16_MAX));
    int16_t emulation = f.Int16(10);
    cs.ColorMode = emulation >= 1 && emulation <= 4 ? -1 : 0;
    cs.NodeNumber = std::max<int16_t>(f.Int16(11), 1);

    cs.LocalDisplay = -1;
    LogonNow(s);
    cs.TimesOn = 1;
    cs.LastCallDate = "01-01-80";
  });
}

void WriteDoor32Sys(Screen& s) {
  WithErrorTrap(s, 0, [&] {
    const CallerState& cs = s.cs();
    LineWriter w(cs.Door32LineEnd.empty() ? "\r\n" : cs.Door32LineEnd);
    for (size_t n = 1; n <= kDoor32Lines; ++n) {
      if (n == 8) {
        w.Add(cs.SecurityLevel);
      } else if (n == 9) {
        // Back in the unit it came in: a BBS that wrote seconds reads seconds.
        w.Add(cs.Door32Seconds == 1 ? int32_t{cs.TimeLeft} * 60 : int32_t{cs.TimeLeft});
      } else {
        w.Add(cs.Door32Lines[n - 1]);
      }
    }
    s.platform().files.ReplaceWhole(cs.DropFilePath, w.data());
  });
}

}  // namespace ak
