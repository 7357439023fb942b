// Fuzz target for what a caller sends: bytes from the wire through the telnet decoder, then
// through the door's input (keys, escape sequences, UTF-8 from a UTF-8 terminal, the answer to
// the ANSI probe), field after field until the caller is gone. The door must end the call the
// ordinary way (ProgramExit); any other exception, a crash or a sanitizer report is a fault.
//
// Input: byte 0 chooses the set-up (bit 0: a UTF-8 caller; bit 1: a telnet connection;
// bits 2-3: the kind of field; bit 4: the ANSI probe runs first), byte 1 the size of the pieces
// the telnet decoder is handed (1-16), byte 2 how many of the following bytes answer the
// probe; the rest is what the caller types.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/timed_input_test.h"
#include "platform/errors.h"
#include "platform/telnet_codec.h"

namespace {

// Telnet's own round trip: data without CR comes back exactly as it was sent.
void CheckTelnetRoundTrip(std::string_view bytes) {
  if (bytes.find('\r') != std::string_view::npos) return;
  ak::TelnetCodec out, in;
  std::string wire, data, replies;
  out.Encode(bytes, wire);
  in.Decode(wire, data, replies);
  if (data != bytes || !replies.empty()) {
    std::fprintf(stderr, "telnet round trip changed the data (%zu bytes in, %zu out)\n",
                 bytes.size(), data.size());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("TMPDIR") == nullptr) setenv("TMPDIR", "/dev/shm", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t size) {
  if (size < 3) return -1;
  const int flags = raw[0];
  const size_t piece = 1 + raw[1] % 16;
  std::string_view rest(reinterpret_cast<const char*>(raw) + 3, size - 3);
  const size_t answerSize = std::min<size_t>(raw[2], rest.size());
  std::string_view answer = rest.substr(0, answerSize);
  std::string_view typed = rest.substr(answerSize);

  std::string caller(typed);
  if (flags & 2) {
    CheckTelnetRoundTrip(typed);
    ak::TelnetCodec telnet;
    std::string replies;
    telnet.Offer(replies);
    caller.clear();
    for (size_t at = 0; at < typed.size(); at += piece) {
      telnet.Decode(typed.substr(at, piece), caller, replies);
    }
  }

  ak::testing::TimedSession s;
  s.RemoteCaller();
  s.cs().Utf8Caller = (flags & 1) ? 1 : 0;
  s.transport.drop_when_empty = true;
  try {
    if (flags & 16) {
      s.cs().AnsiMode = 0;
      s.transport.Answer("\x1b[6n", std::string(answer));
      s.door.DetectGraphics();
      s.transport.Answer("", "");
    }
    s.transport.Feed(caller);
    // Every field takes at least one byte or ends the call, so this ends.
    for (size_t i = 0; i <= caller.size(); ++i) {
      switch ((flags >> 2) & 3) {
        case 0: s.door.InputField(20, 0, 10, 0, 0, "Name: ", 11, 0, 0, 0, 1); break;
        case 1: s.door.InputField(1, 0, 10, 0, 1, "", 11, 0, 0, 0, 1); break;
        case 2: s.door.InputField(8, 0, 10, 0, 0, "", 11, 0, 0, 0, 0); break;
        case 3: s.door.InputField(0, 0, 10, 0, 1, "Say: ", 11, 0, 0, 10, 1); break;
      }
    }
  } catch (const ak::ProgramExit&) {
    return 0;
  }
  std::fprintf(stderr, "the caller was gone and the call did not end\n");
  std::abort();
}
