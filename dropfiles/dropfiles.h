// BBS drop files: the readers fill the caller record from the file at DropFilePath, the
// writers put the caller record back into it. All of them work on the caller record and
// the platform reachable through the Screen they are given; failures end in the door's
// fatal-error report.
#pragma once

#include <cstdint>
#include <string>

#include "screen/screen.h"

namespace ak {

class Files;

// Location codes: the line number a reader's failures are reported with.
enum DropFileCode : int16_t {
  kCodeCallInfo = 20,
  kCodeDoorSys = 30,
  kCodeDorinfo = 40,
  kCodeGtUser = 45,
  kCodePcboardSys = 50,
  kCodeTribbs = 73,
  kCodeUserInfo = 75,
  kCodeSfDoors = 120,
  kCodeDoor32Sys = 32,
};

// ---- readers ----
void ReadPcboardSys(Screen& s);
void ReadUsersSys(Screen& s);
void ReadDoorSys(Screen& s);
void ReadCallInfo(Screen& s);
void ReadDorinfo(Screen& s);
void ReadSfDoors(Screen& s);
void ReadUserInfo(Screen& s);
void ReadGtUser(Screen& s);  // ComPort and NodeNumber are already set by the caller
void ReadTribbs(Screen& s);
void ReadPcboardDat(Screen& s);
void ReadDoor32Sys(Screen& s);
// Some BBSes leave the real-name line empty (a caller known only by a handle): the alias
// line then names the caller; NameFromAlias tells the writers to give the name line back empty.
void NameFromAliasLine(CallerState& cs);
// Ends the program through the failure path when `path` cannot be opened for reading.
void CheckDropFile(Screen& s, const std::string& path, int locationCode);

// ---- writers ----
void WritePcboardSys(Screen& s);
void WriteUsersSys(Screen& s);
void WriteDoorSys(Screen& s);
void WriteCallInfo(Screen& s);
void WriteDorinfo(Screen& s);
void WriteSfDoors(Screen& s);
void WriteUserInfo(Screen& s);
void WriteTribbs(Screen& s);
void WriteDoor32Sys(Screen& s);

// How DOOR32.SYS connects the caller (comm type and handle, lines 1 and 2): comm type 0 is
// a local caller; 1 and 2 with a handle of -1 (or none) put the caller on standard input and
// output; otherwise the handle is an open serial line (1) or a telnet socket (2). Any other
// comm type counts as local.
enum class Door32Link { kLocal, kStdio, kSerial, kSocket };
Door32Link Door32LinkOf(int16_t commType, int32_t handle);
// The link a DOOR32.SYS file names, read without touching the caller record (the program
// asks before it takes over the terminal, which may be the caller's); kLocal when the file
// cannot be read.
Door32Link PeekDoor32Link(const Files& files, const std::string& path);

// DOS day number of a date (days since 1 January 1900 counted the way the BBS does).
int32_t DayNumber(int year, int month, int day);

}  // namespace ak
