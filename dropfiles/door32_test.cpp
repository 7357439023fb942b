// DOOR32.SYS: the fields of each comm type, the caller's link, lines 8 and 9 written back
// (in seconds when the BBS gave seconds), Linux line ends, a lower-case name, short files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dropfiles/drop_fixture_test.h"

namespace ak {
namespace {

class Door32Test : public DropTest {
 protected:
  // The fixture with some lines replaced, as DOOR32.SYS in the BBS directory.
  void UseDoor32(const std::map<int, std::string>& patch = {}) {
    UseDropFile("DOOR32.SYS", PatchLines(ReadFixture("DOOR32.SYS"), patch));
  }
};

TEST_F(Door32Test, FixtureFillsTheCallerRecord) {
  cs.DropFilePath = Place("DOOR32.SYS");
  ReadDoor32Sys(s);
  EXPECT_EQ(cs.DropFileType, 11);
  EXPECT_EQ(cs.Door32CommType, 2);
  EXPECT_EQ(cs.Door32Handle, 5);
  EXPECT_EQ(cs.BaudRate, "38400");
  EXPECT_EQ(cs.PortSpeed, "38400");
  EXPECT_EQ(cs.LocalMode, 0);
  EXPECT_EQ(cs.ComPort, 0);
  EXPECT_EQ(cs.Door32Software, "Mystic BBS v1.12 A48");
  EXPECT_EQ(cs.UserRecord, 42);
  EXPECT_EQ(cs.UserName, "John Doe");
  EXPECT_EQ(cs.Alias, "StreetKing");
  EXPECT_EQ(cs.SecurityLevel, 30);
  EXPECT_EQ(cs.TimeLeftAtEntry, 45);
  EXPECT_EQ(cs.Door32Seconds, 0);
  EXPECT_EQ(cs.ColorMode, -1);
  EXPECT_EQ(cs.NodeNumber, 3);
  EXPECT_EQ(cs.LocalDisplay, -1);
  EXPECT_EQ(cs.TimesOn, 1);
  EXPECT_EQ(cs.LastCallDate, "01-01-80");
  EXPECT_EQ(cs.LogonTime, "14:00");
  EXPECT_EQ(cs.LogonMinute, 840);
  EXPECT_EQ(cs.Door32LineEnd, "\r\n");
}

TEST_F(Door32Test, CommTypeAndHandleSayHowTheCallerIsConnected) {
  struct Case {
    std::string type, handle;
    Door32Link link;
    int32_t handleRead;
    const char* baud;
    int16_t localMode;
  };
  const Case cases[] = {
      {"0", "0", Door32Link::kLocal, 0, "LOCAL", 1},
      {"0", "-1", Door32Link::kLocal, -1, "LOCAL", 1},
      {"1", "7", Door32Link::kSerial, 7, "38400", 0},
      {"1", "-1", Door32Link::kStdio, -1, "38400", 0},
      {"2", "0", Door32Link::kSocket, 0, "38400", 0},
      {"2", "12", Door32Link::kSocket, 12, "38400", 0},
      {"2", "-1", Door32Link::kStdio, -1, "38400", 0},
      {"2", "", Door32Link::kStdio, -1, "38400", 0},  // no handle at all
      {" 2 ", " 9 ", Door32Link::kSocket, 9, "38400", 0},
      {"3", "4", Door32Link::kLocal, 4, "LOCAL", 1},  // a comm type nobody defined
      {"", "", Door32Link::kLocal, -1, "LOCAL", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("comm type '" + c.type + "' handle '" + c.handle + "'");
    cs = CallerState{};
    UseDoor32({{1, c.type}, {2, c.handle}});
    EXPECT_EQ(PeekDoor32Link(files, cs.DropFilePath), c.link);
    ReadDoor32Sys(s);
    EXPECT_EQ(Door32LinkOf(cs.Door32CommType, cs.Door32Handle), c.link);
    EXPECT_EQ(cs.Door32Handle, c.handleRead);
    EXPECT_EQ(cs.BaudRate, c.baud);
    EXPECT_EQ(cs.LocalMode, c.localMode);
    EXPECT_EQ(cs.UserName, "John Doe");
  }
  EXPECT_EQ(PeekDoor32Link(files, dir / "NONE32.SYS"), Door32Link::kLocal) << "missing file";
}

TEST_F(Door32Test, EmulationTwoToFourCountAsAnsi) {
  const std::pair<std::string, int16_t> cases[] = {
      {"0", 0}, {"1", -1}, {"2", -1}, {"3", -1}, {"4", -1}, {"5", 0}, {"", 0}};
  for (const auto& [line, colour] : cases) {
    cs = CallerState{};
    UseDoor32({{10, line}});
    ReadDoor32Sys(s);
    EXPECT_EQ(cs.ColorMode, colour) << "emulation '" << line << "'";
  }
}

// After 7 of 45 minutes with the level raised from 30 to 40, lines 8 and 9 change and every
// other line comes back byte for byte, blanks included.
TEST_F(Door32Test, WriteBackChangesOnlyLevelAndTimeLeft) {
  StartDoor();
  const std::string original =
      PatchLines(ReadFixture("DOOR32.SYS"), {{3, " 38400 "}, {6, "John  Doe "}});
  UseDropFile("DOOR32.SYS", original);
  ReadDoor32Sys(s);
  PlayFor(7);
  ASSERT_EQ(cs.TimeLeft, 38);
  WriteDoor32Sys(s);
  const std::string written = dir.Read("DOOR32.SYS");
  EXPECT_EQ(written, PatchLines(original, {{8, "40"}, {9, "38"}}));

  // Read again and written again unchanged, the file stays the same.
  cs = CallerState{};
  cs.DropFilePath = dir / "DOOR32.SYS";
  StartDoor();
  ReadDoor32Sys(s);
  Recompute();
  WriteDoor32Sys(s);
  EXPECT_EQ(dir.Read("DOOR32.SYS"), written);
}

// Some BBS programs give seconds on line 9: above 1440 (a day of minutes) it is taken as
// seconds and written back as seconds, so the BBS reads the unit it wrote.
TEST_F(Door32Test, TimeLeftAboveADayOfMinutesIsSeconds) {
  struct Case {
    std::string line9;
    int16_t minutes;
    int16_t seconds;
    std::string written;  // after 7 minutes
  };
  const Case cases[] = {
      {"1440", 1440, 0, "1433"},
      {"1441", 24, 1, "1020"},   // 24 minutes, 17 left
      {"2700", 45, 1, "2280"},   // 45 minutes, 38 left
      {"2759", 45, 1, "2280"},   // whole minutes only
      {"86400", 1440, 1, "85980"},
      {"99999999", 32767, 1, "1965600"},  // more than the field holds: as much as it holds
      {"5", 5, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line9);
    cs = CallerState{};
    StartDoor();
    UseDoor32({{9, c.line9}});
    ReadDoor32Sys(s);
    EXPECT_EQ(cs.TimeLeftAtEntry, c.minutes);
    EXPECT_EQ(cs.Door32Seconds, c.seconds);
    clock.Advance(7 * 60.0);
    Recompute();
    WriteDoor32Sys(s);
    EXPECT_EQ(Lines(dir.Read("DOOR32.SYS")).at(8), c.written);
    clock.Advance(-7 * 60.0);
  }
}

TEST_F(Door32Test, BareLineFeedsAreReadAndKeptOnWriteBack) {
  std::string unixText;
  for (char c : ReadFixture("DOOR32.SYS"))
    if (c != '\r') unixText += c;
  UseDropFile("DOOR32.SYS", unixText);
  StartDoor();
  ReadDoor32Sys(s);
  EXPECT_EQ(cs.Door32LineEnd, "\n");
  EXPECT_EQ(cs.UserName, "John Doe");
  EXPECT_EQ(cs.NodeNumber, 3);
  Recompute();
  WriteDoor32Sys(s);
  EXPECT_EQ(dir.Read("DOOR32.SYS"), unixText);
}

TEST_F(Door32Test, LowerCaseFileIsFoundThroughTheUpperCasedPath) {
  dir.Write("node3/door32.sys", ReadFixture("DOOR32.SYS"));
  cs.DropFilePath = UpperAscii(dir / "node3/door32.sys");  // as the door upper-cases it
  StartDoor();
  ReadDoor32Sys(s);
  EXPECT_EQ(cs.UserName, "John Doe");
  PlayFor(5);
  WriteDoor32Sys(s);
  EXPECT_EQ(Lines(dir.Read("node3/door32.sys")).at(8), "40");
  EXPECT_FALSE(dir.Exists("NODE3")) << "no second spelling created";
  EXPECT_FALSE(dir.Exists("node3/DOOR32.SYS"));
}

TEST_F(Door32Test, ShortFileLeavesTheMissingLinesEmptyAndIsWrittenWhole) {
  UseDropFile("DOOR32.SYS", "2\r\n");
  ReadDoor32Sys(s);
  EXPECT_EQ(cs.Door32Handle, -1);
  EXPECT_EQ(cs.UserName, "");
  EXPECT_EQ(cs.TimeLeftAtEntry, 0);
  EXPECT_EQ(cs.ColorMode, 0);
  EXPECT_EQ(cs.NodeNumber, 1);
  cs.SecurityLevel = 10;
  WriteDoor32Sys(s);
  EXPECT_EQ(dir.Read("DOOR32.SYS"), "2\r\n\r\n\r\n\r\n\r\n\r\n\r\n10\r\n0\r\n\r\n\r\n");
}

TEST_F(Door32Test, MissingFileAndNumbersTooLargeAreReported) {
  cs.DropFilePath = dir / "DOOR32.SYS";
  EXPECT_EQ(ExitCodeOf([&] { ReadDoor32Sys(s); }), 0);
  ExpectLogged(53, kCodeDoor32Sys);

  files.Remove("PLIGHT.ERR");
  UseDoor32({{8, "99999999999"}});  // a security level past 32 bits
  EXPECT_EQ(ExitCodeOf([&] { ReadDoor32Sys(s); }), 0);
  ExpectLogged(6, kCodeDoor32Sys);
}

TEST_F(Door32Test, AWideUserRecordIsClampedAndGoesBackAsRead) {
  UseDoor32({{5, "40000"}});  // a user record past 16 bits
  StartDoor();
  ReadDoor32Sys(s);
  Recompute();
  EXPECT_EQ(cs.UserRecord, 32767);
  WriteDoor32Sys(s);
  EXPECT_EQ(dir.Read("DOOR32.SYS"), PatchLines(ReadFixture("DOOR32.SYS"), {{5, "40000"}}));
}

TEST_F(Door32Test, AnEmptyRealNameFallsBackToTheAlias) {
  UseDoor32({{6, ""}});
  StartDoor();
  ReadDoor32Sys(s);
  Recompute();
  EXPECT_EQ(cs.UserName, "StreetKing");
  WriteDoor32Sys(s);
  EXPECT_EQ(dir.Read("DOOR32.SYS"), PatchLines(ReadFixture("DOOR32.SYS"), {{6, ""}}));
}

}  // namespace
}  // namespace ak
