// The escape sequences a terminal sends for its cursor, editing and function keys (xterm,
// PuTTY, SyncTERM, the Linux console: ESC [ ... final, ESC O final, ESC [ [ final, Alt+key as
// ESC + key), read one byte at a time, so that such a key reaches a program as one key or
// as nothing, never as the letters it is spelled with.
#pragma once

#include <string>

namespace ak {

// The PC key code of what followed Esc and "[" or "O" (say "A" or "21~"); -1 when unknown.
int PcKeyFromEscapeSequence(const std::string& seq);

class KeySequenceReader {
 public:
  // Feed's answer for a byte that belongs to a sequence not yet complete.
  static constexpr int kMore = -1;
  // The longest run of parameter and intermediate bytes kept; a longer sequence is still
  // read to its end, and is no key.
  static constexpr size_t kMaxBody = 16;

  // One byte from the terminal. Returns kMore while a sequence is under way; otherwise the
  // key the byte completes: the byte itself when it is not part of a sequence, the PC key
  // code (scan code * 256) of a complete sequence, or 0 for a sequence of a key that has no
  // PC code. A control byte (other than Esc) inside a sequence cuts it off as nothing and
  // comes back as itself, so an Enter is never swallowed; Esc there starts a new sequence.
  int Feed(unsigned char byte);

  // A sequence has begun and is waiting for more bytes.
  bool Pending() const { return state_ != State::kGround; }

  // No more bytes came: a lone Esc (or a run of them) is the Esc key (27); a sequence cut
  // short is nothing (0). Nothing is pending afterwards.
  int Expire();

 private:
  enum class State { kGround, kEscape, kEscapeIntermediate, kCsi, kSs3, kLinuxFunction };
  int Finish(int key);

  State state_ = State::kGround;
  std::string body_;  // parameter and intermediate bytes, then the final one
  bool too_long_ = false;
};

}  // namespace ak
