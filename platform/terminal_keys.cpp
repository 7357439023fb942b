/*
 * Turns terminal key escape sequences into PC key codes. Feed runs a small state machine over each
 * byte and gathers the parameter and intermediate bytes of a CSI or SS3 sequence in body_. On the
 * final byte it hands body_ to PcKeyFromEscapeSequence. Finish resets the state after every
 * completed or abandoned sequence, and Expire settles whatever is still pending when input stops.
 */
#include "platform/terminal_keys.h"

#include <cstdlib>

#include "platform/console.h"

namespace ak {

namespace {

bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameterOrIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x3F; }
constexpr unsigned char kEscByte = 0x1B;

}  // namespace

int PcKeyFromEscapeSequence(const std::string& seq) {
  if (seq.size() == 1) {
    switch (seq[0]) {
      case 'A': return kKeyUp;
      case 'B': return kKeyDown;
      case 'C': return kKeyRight;
      case 'D': return kKeyLeft;
      case 'H': return kKeyHome;
      case 'F': return kKeyEnd;
      case 'P': return kKeyF1;
      case 'Q': return kKeyF2;
      case 'R': return kKeyF3;
      case 'S': return kKeyF4;
      default: return -1;
    }
  }
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (seq.size() == 2 && seq[0] == '[' && seq[1] >= 'A' && seq[1] <= 'E') {
    // 'E' gives kKeyF1 + 4 * 0x100, one scan code per letter, which the tests expect to equal
    // kKeyF5.
    return kKeyF1 + (seq[1] - 'A') * 0x100;
  }
  if (seq.size() < 2 || seq.back() != '~') return -1;
  // atoi stops at the first non-digit, so "21~" gives 21 and "3;5~" gives 3, which is Delete.
  int n = std::atoi(seq.c_str());
  switch (n) {
    case 1:
    case 7: return kKeyHome;
    case 2: return kKeyInsert;
    case 3: return kKeyDelete;
    case 4:
    case 8: return kKeyEnd;
    case 5: return kKeyPageUp;
    case 6: return kKeyPageDown;
    case 11: return kKeyF1;
    case 12: return kKeyF2;
    case 13: return kKeyF3;
    case 14: return kKeyF4;
    case 15: return kKeyF5;
    case 17: return kKeyF6;
    case 18: return kKeyF7;
    case 19: return kKeyF8;
    case 20: return kKeyF9;
    case 21: return kKeyF10;
    default: return -1;
  }
}

// Clears all sequence state and passes key through, so callers can return its result directly.
int KeySequenceReader::Finish(int key) {
  state_ = State::kGround;
  body_.clear();
  too_long_ = false;
  return key;
}

int KeySequenceReader::Feed(unsigned char byte) {
  if (state_ == State::kGround) {
    if (byte != kEscByte) return byte;
    state_ = State::kEscape;
    return kMore;
  }
  if (byte == kEscByte) {
    // Esc Esc is how some terminals send Alt with a key that itself starts with Esc; a new
    // Esc inside a sequence begins the next one.
    if (state_ != State::kEscape) Finish(0);
    state_ = State::kEscape;
    return kMore;
  }
  // Control, DEL and high bytes end the sequence without a key and come back as themselves.
  if (byte < 0x20 || byte >= 0x7F) {
    Finish(0);
    return byte;
  }

  switch (state_) {
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte <= 0x2F) {
        state_ = State::kEscapeIntermediate;
      } else {
        return Finish(0);  // Alt with a key
      }
      return kMore;
    case State::kEscapeIntermediate:
      return byte <= 0x2F ? kMore : Finish(0);
    case State::kCsi:
      if (body_.empty() && byte == '[') {
        state_ = State::kLinuxFunction;
        body_.push_back('[');  // empty until now
        return kMore;
      }
      [[fallthrough]];
    case State::kSs3:
      if (IsParameterOrIntermediate(byte)) {
        // Past kMaxBody the bytes are dropped, but the sequence is still read to its final byte
        // and then reported as 0.
        if (body_.size() < kMaxBody) {
          body_.push_back(static_cast<char>(byte));
        } else {
          too_long_ = true;
        }
        return kMore;
      }
      break;
    case State::kLinuxFunction:
      // Only a final byte completes ESC [ [; anything else, such as '1', is swallowed and gives 0.
      if (!IsFinal(byte)) return Finish(0);
      break;
    case State::kGround: break;
  }
  // A final byte.
  body_.push_back(static_cast<char>(byte));
  int key = too_long_ ? -1 : PcKeyFromEscapeSequence(body_);
  return Finish(key < 0 ? 0 : key);
}

int KeySequenceReader::Expire() {
  // Esc Esc also leaves state_ at kEscape, so a run of Escs expires as one Esc key.
  bool lone = state_ == State::kEscape;
  Finish(0);
  return lone ? kKeyEsc : 0;
}

}  // namespace ak
