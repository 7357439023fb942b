// The telnet side of a caller's stream, for BBS software that hands the door the raw telnet
// connection. Incoming commands and option negotiations are taken out of the data (the door
// agrees to ECHO and SUPPRESS-GO-AHEAD, which it does anyway, and refuses every other
// option), IAC IAC gives one 0xFF byte, CR NUL and CR LF give one
// CR. Outgoing 0xFF is doubled and a CR that is not followed by LF gets the NUL that the
// network virtual terminal asks for.
#pragma once

#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace ak {

class TelnetCodec {
 public:
  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // Bytes from the wire: the caller's data is appended to `data`, answers owed to the peer
  // to `replies`. State carries over between calls (a sequence may be split anywhere).
  void Decode(std::string_view in, std::string& data, std::string& replies);
  // The door's opening offer (WILL ECHO, WILL SUPPRESS-GO-AHEAD), appended to `replies`: it
  // puts a plain telnet client into character mode without local echo. A client that the
  // BBS has already set up that way answers nothing.
  void Offer(std::string& replies);
  // Bytes for the wire, appended to `out`.
  void Encode(std::string_view in, std::string& out);

 private:
  static void OnEvent(telnet_t* t, telnet_event_t* ev, void* self);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;
  std::string* replies_ = nullptr;
  bool in_after_cr_ = false;   // the last incoming data byte was CR
  bool out_after_cr_ = false;  // the last outgoing byte was CR (its NUL is still owed)
};

}  // namespace ak
