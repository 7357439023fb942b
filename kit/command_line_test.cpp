/*
 * Table-driven checks of ParseDoorCommandLine. They cover the transport kind, socket descriptor
 * and telnet flag across switch order, letter case and paths that contain switch names, then LOCAL
 * detection and the first word's letter case.
 */
#include "kit/command_line.h"

#include <gtest/gtest.h>

namespace ak {
namespace {

TEST(DoorCommandLineTest, TransportSwitchesAreFoundAnywhereButNotInsidePaths) {
  struct Case {
    const char* tail;
    TransportKind kind;
    int fd;
    bool telnet;
  };
  // Switch names inside directories ("/HOME/RAW/", "/SRV/STDIO/") must neither set a transport nor
  // turn telnet off. Lower-case switches work because the tail is upper-cased.
  const Case cases[] = {
      {"C:\\BBS\\ASPHALT.CFG", TransportKind::kSerial, -1, false},
      {"C:\\BBS\\ASPHALT.CFG /FD", TransportKind::kSerial, -1, false},
      {"/HOME/BBS/ASPHALT.CFG /STDIO", TransportKind::kStdio, -1, false},
      {"/home/bbs/asphalt.cfg /stdio", TransportKind::kStdio, -1, false},
      {"/HOME/BBS/ASPHALT.CFG /5 /STDIO /TELNET", TransportKind::kStdio, -1, true},
      {"/HOME/BBS/ASPHALT.CFG /SOCKET:7", TransportKind::kSocket, 7, true},
      {"/HOME/BBS/ASPHALT.CFG /RAW /SOCKET:12", TransportKind::kSocket, 12, false},
      {"/HOME/RAW/ASPHALT.CFG /SOCKET:3", TransportKind::kSocket, 3, true},
      {"/SRV/STDIO/ASPHALT.CFG", TransportKind::kSerial, -1, false},
      {"/SRV/SOCKET:4/ASPHALT.CFG", TransportKind::kSerial, -1, false},
      {"/HOME/BBS/ASPHALT.CFG /STDIOX", TransportKind::kSerial, -1, false},
      {"/HOME/BBS/ASPHALT.CFG /SOCKET:", TransportKind::kSocket, -1, true},
      {"/HOME/BBS/ASPHALT.CFG /SOCKET:99999999999", TransportKind::kSocket, -1, true},
  };
  for (const Case& c : cases) {
    TransportOptions o = ParseDoorCommandLine(c.tail).transport;
    EXPECT_EQ(o.kind, c.kind) << c.tail;
    EXPECT_EQ(o.socket_fd, c.fd) << c.tail;
    EXPECT_EQ(o.telnet, c.telnet) << c.tail;
  }
}

TEST(DoorCommandLineTest, LocalIsAWordOfItsOwnAndTheFirstWordKeepsItsLetterCase) {
  struct Case {
    const char* args;
    bool local;
    const char* first_word;
  };
  // Paths merely containing "local" and an empty command line must all leave local false. The
  // empty case also yields an empty first word.
  const Case cases[] = {
      {"LOCAL", true, "LOCAL"},
      {"  local /UTF8", true, "local"},
      {"asphalt.cfg LOCAL", true, "asphalt.cfg"},
      {"/bbs/localnode/DOOR.SYS", false, "/bbs/localnode/DOOR.SYS"},
      {"/bbs/node1/door.sys /STDIO", false, "/bbs/node1/door.sys"},
      {"/usr/local/games/asphalt.cfg", false, "/usr/local/games/asphalt.cfg"},
      {"C:\\LOCAL\\ASPHALT.CFG", false, "C:\\LOCAL\\ASPHALT.CFG"},
      {"/bbs/node1/local", false, "/bbs/node1/local"},
      {"LOCALE /STDIO", false, "LOCALE"},
      {"/LOCAL", false, "/LOCAL"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    DoorCommandLine parsed = ParseDoorCommandLine(c.args);
    EXPECT_EQ(parsed.local, c.local) << c.args;
    EXPECT_EQ(parsed.first_word, c.first_word) << c.args;
  }
}

}  // namespace
}  // namespace ak
