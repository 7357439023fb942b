/*
 * Parses the door's argument string once into a DoorCommandLine. Leading blanks are stripped, an
 * upper-cased copy (the tail) is searched for switches, and the first word keeps its given letter
 * case. From the tail come the IRQ text, the FOSSIL, UTF-8 and LOCAL flags, and the transport.
 * HasSwitch and TransportFromSwitches share one rule through ContinuesWord: a match counts only
 * where the next character could not carry on a word or a path.
 */
#include "kit/command_line.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "dropfiles/records.h"

namespace ak {
namespace {

// The cast to unsigned char keeps isalnum defined for bytes above 127.
bool ContinuesWord(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '/' || c == '\\' || c == '.' || c == '_' || c == '-' ||
         c == ':';
}

// LOCAL only as a word of its own: many node directories have "local" somewhere in their
// path, and taking those for the switch would make a remote caller the sysop.
bool HasLocalWord(const std::string& tail) {
  // Unlike HasSwitch, this needs a blank or a string edge on both sides, so "/LOCAL" and "LOCALE"
  // do not count.
  for (size_t at = tail.find("LOCAL"); at != std::string::npos; at = tail.find("LOCAL", at + 1)) {
    size_t end = at + 5;
    bool starts = at == 0 || tail[at - 1] == ' ';
    bool ends = end == tail.size() || tail[end] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

TransportOptions TransportFromSwitches(const std::string& tail) {
  TransportOptions o;
  const std::string socket_switch = "/SOCKET:";
  for (size_t at = tail.find(socket_switch); at != std::string::npos;
       at = tail.find(socket_switch, at + 1)) {
    size_t p = at + socket_switch.size();
    long n = 0;
    size_t digits = 0;
    while (p < tail.size() && std::isdigit(static_cast<unsigned char>(tail[p])) != 0) {
      // Growth stops once n reaches INT_MAX / 10, so "99999999999" cannot overflow and ends as
      // descriptor -1.
      if (n < INT_MAX / 10) n = n * 10 + (tail[p] - '0');
      ++p;
      ++digits;
    }
    // In "/SRV/SOCKET:4/ASPHALT.CFG" the '/' after "4" continues the path, so the search moves to
    // the next occurrence.
    if (p < tail.size() && ContinuesWord(tail[p])) continue;  // part of a path
    o.kind = TransportKind::kSocket;
    // "/SOCKET:" with no digits still selects a socket, with descriptor -1.
    o.socket_fd = digits > 0 && n < INT_MAX / 10 ? static_cast<int>(n) : -1;
    o.telnet = !HasSwitch(tail, "/RAW");
    return o;
  }
  // Reached only when no /SOCKET: counted, so a socket switch wins over /STDIO.
  if (HasSwitch(tail, "/STDIO")) {
    o.kind = TransportKind::kStdio;
    o.telnet = HasSwitch(tail, "/TELNET");
  }
  return o;
}

}  // namespace

bool HasSwitch(const std::string& tail, const std::string& word) {
  for (size_t at = tail.find(word); at != std::string::npos; at = tail.find(word, at + 1)) {
    size_t end = at + word.size();
    // A switch at the very end of the tail counts.
    if (end >= tail.size() || !ContinuesWord(tail[end])) return true;
  }
  return false;
}

DoorCommandLine ParseDoorCommandLine(const std::string& args) {
  DoorCommandLine c;
  // On empty or all-blank input find_first_not_of gives npos; min clamps it to size, so given is
  // empty.
  std::string given = args.substr(std::min(args.find_first_not_of(' '), args.size()));
  c.tail = UpperAscii(given);
  c.first_word = TrimBlanks(given.substr(0, given.find(' ')));
  const std::string& tail = c.tail;
  if (tail.find('/') != std::string::npos || tail.find('*') != std::string::npos) {
    if (tail.find("%IRQ%") != std::string::npos) {
      const char* irq = std::getenv("IRQ");
      c.irq_text = irq != nullptr ? irq : "";
    } else {
      // With "*" and no "/" these are the first two characters of the tail.
      size_t slash = tail.find('/');
      size_t from = slash == std::string::npos ? 0 : slash + 1;
      c.irq_text = tail.substr(std::min(from, tail.size()), 2);
    }
  }
  c.fossil = tail.find("/FD") != std::string::npos;
  c.utf8 = HasSwitch(tail, "/UTF8");
  c.local = HasLocalWord(tail);
  c.transport = TransportFromSwitches(tail);
  c.telnet_switch = HasSwitch(tail, "/TELNET");
  c.raw_switch = HasSwitch(tail, "/RAW");
  return c;
}

}  // namespace ak
