// The door's command line, read once: the first word (the configuration file or the drop
// file, as written), the kit's switches and the transport the switches ask for. Everything
// that looks at the command line asks this, so a switch means the same everywhere.
//
//   LOCAL        a local run for the sysop (a whole word; "/bbs/localnode/..." is a path)
//   /FD          the FOSSIL driver
//   /n, %IRQ%    the port's IRQ (the two characters after the first "/", or the IRQ variable)
//   /UTF8        the caller's terminal speaks UTF-8
//   /STDIO       the caller on standard input and output; /TELNET adds telnet handling
//   /SOCKET:n    the caller on inherited socket n, with telnet handling unless /RAW is given
//
// Switches are found anywhere in the tail in any letter case; one counts only where it ends
// (a blank, the end, or a character that cannot continue a word or a path), so a directory
// such as /home/raw/ in the configuration path is not mistaken for /RAW.
#pragma once

#include <optional>
#include <string>

#include "platform/transport_factory.h"

namespace ak {

struct DoorCommandLine {
  std::string tail;        // leading blanks removed, upper-cased: where switches are found
  std::string first_word;  // the first word in the letter case it was given
  bool local = false;
  bool fossil = false;
  bool utf8 = false;
  // The text whose number is the IRQ, when the tail asks for one ("/" or "*" present).
  std::optional<std::string> irq_text;
  // The transport the switches name; kSerial when none does (the drop file may still say).
  TransportOptions transport;
  bool telnet_switch = false;  // /TELNET
  bool raw_switch = false;     // /RAW
};

DoorCommandLine ParseDoorCommandLine(const std::string& args);

// True when `word` occurs in the upper-cased `tail` at a place where it ends as a switch.
bool HasSwitch(const std::string& tail, const std::string& word);

}  // namespace ak
