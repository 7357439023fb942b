#include "platform/telnet_codec.h"

#include <libtelnet.h>

namespace ak {
namespace {

// The door echoes what the caller types and never sends go-ahead, so it agrees to do ECHO
// and SUPPRESS-GO-AHEAD (refusing them would leave the client echoing locally as well, in
// line mode). Every other request is refused; libtelnet's RFC 1143 bookkeeping keeps
// negotiations from looping.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

}  // namespace

TelnetCodec::TelnetCodec() { telnet_ = telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this); }

TelnetCodec::~TelnetCodec() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* ev, void* self_ptr) {
  auto* self = static_cast<TelnetCodec*>(self_ptr);
  switch (ev->type) {
    case TELNET_EV_DATA: {
      if (self->data_ == nullptr) return;
      for (size_t i = 0; i < ev->data.size; ++i) {
        char c = ev->data.buffer[i];
        if (self->in_after_cr_ && (c == '\0' || c == '\n')) {
          self->in_after_cr_ = false;
          continue;
        }
        self->in_after_cr_ = (c == '\r');
        self->data_->push_back(c);
      }
      break;
    }
    case TELNET_EV_SEND:
      if (self->replies_ != nullptr) self->replies_->append(ev->data.buffer, ev->data.size);
      break;
    default:
      // Commands, negotiations (already answered by libtelnet), subnegotiations, warnings
      // and protocol errors carry nothing for the caller's data.
      break;
  }
}

void TelnetCodec::Decode(std::string_view in, std::string& data, std::string& replies) {
  if (telnet_ == nullptr || in.empty()) return;
  data_ = &data;
  replies_ = &replies;
  telnet_recv(telnet_, in.data(), in.size());
  data_ = nullptr;
  replies_ = nullptr;
}

void TelnetCodec::Offer(std::string& replies) {
  if (telnet_ == nullptr) return;
  replies_ = &replies;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  replies_ = nullptr;
}

void TelnetCodec::Encode(std::string_view in, std::string& out) {
  for (char c : in) {
    if (out_after_cr_ && c != '\n') out.push_back('\0');
    out_after_cr_ = (c == '\r');
    out.push_back(c);
    if (static_cast<unsigned char>(c) == 0xFF) out.push_back(static_cast<char>(0xFF));
  }
}

}  // namespace ak
