/*
 * Serialises the monitor protocol: the Add helpers append fixed-width little-endian integers and
 * 16-bit-length-prefixed text, and Fields reads them back so the decoders can reject short or
 * overlong payloads. Screens travel as a cursor header plus runs of cells found by comparing two
 * ScreenPictures, and applying such a payload rebuilds the newer picture from the older one.
 * MessageReader cuts a byte stream into type-length-payload messages and gives up for good on an
 * oversized length.
 */
#include "platform/monitor_link.h"

#include <algorithm>

namespace ak {

namespace {

constexpr size_t kCellCount = VirtualScreen::kCols * VirtualScreen::kRows;

// Each Add helper appends the low byte first, so Add32(0x12345678) appends 78 56 34 12.
void Add8(std::string& out, unsigned v) { out.push_back(static_cast<char>(v & 0xFF)); }
void Add16(std::string& out, unsigned v) {
  Add8(out, v);
  Add8(out, v >> 8);
}
void Add32(std::string& out, uint32_t v) {
  Add16(out, v & 0xFFFF);
  Add16(out, v >> 16);
}
void AddText(std::string& out, std::string_view text) {
  // Text longer than 65535 bytes is cut so its length fits the 16-bit prefix.
  text = text.substr(0, 0xFFFF);
  Add16(out, static_cast<unsigned>(text.size()));
  out.append(text);
}

// Reads fields off the front of a payload; once a read runs past the end, every later read
// fails too.
class Fields {
 public:
  explicit Fields(std::string_view p) : p_(p) {}
  bool ok() const { return ok_; }
  // True only when every read succeeded and nothing is left over, which lets decoders reject
  // trailing bytes.
  bool done() const { return ok_ && p_.empty(); }
  // Assembles up to four bytes, least significant first; a failed read consumes nothing and
  // returns 0.
  uint32_t Get(size_t bytes) {
    if (!ok_ || p_.size() < bytes) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(p_[i])) << (8 * i);
    p_.remove_prefix(bytes);
    return v;
  }
  std::string Text() {
    // A failed length read has already cleared ok_, so the check below covers it too.
    size_t n = Get(2);
    if (!ok_ || p_.size() < n) {
      ok_ = false;
      return "";
    }
    std::string s(p_.substr(0, n));
    p_.remove_prefix(n);
    return s;
  }

 private:
  std::string_view p_;
  bool ok_ = true;
};

}  // namespace

ScreenPicture PictureOf(const VirtualScreen& screen) {
  ScreenPicture p;
  for (int r = 1; r <= VirtualScreen::kRows; ++r)
    for (int c = 1; c <= VirtualScreen::kCols; ++c)
      p.cells[(r - 1) * VirtualScreen::kCols + (c - 1)] = screen.At(r, c);
  p.row = screen.row();
  p.col = screen.col();
  p.cursor_visible = screen.cursor_visible();
  return p;
}

void ShowPicture(const ScreenPicture& picture, VirtualScreen& screen) {
  for (int r = 1; r <= VirtualScreen::kRows; ++r)
    for (int c = 1; c <= VirtualScreen::kCols; ++c) {
      const Cell& cell = picture.cells[(r - 1) * VirtualScreen::kCols + (c - 1)];
      // Only cells that differ are Put; equal ones are left untouched.
      if (!(screen.At(r, c) == cell)) screen.Put(r, c, cell.ch, cell.attr);
    }
  screen.SetCursor(picture.row, picture.col);
  screen.SetCursorVisible(picture.cursor_visible);
}

std::string EncodeMessage(MonitorMessage type, std::string_view payload) {
  std::string out;
  // One type byte and a four-byte length precede the payload.
  out.reserve(5 + payload.size());
  Add8(out, static_cast<uint8_t>(type));
  Add32(out, static_cast<uint32_t>(payload.size()));
  out.append(payload);
  return out;
}

std::string EncodeStatus(const NodeStatus& s) {
  std::string out;
  Add16(out, static_cast<uint16_t>(s.node));
  // Minutes are clamped into int16 range before truncation to 16 bits, so -3 travels as 0xFFFD and
  // decodes back to -3 through the int16_t cast.
  Add16(out, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s.minutes_left, -32768, 32767))));
  // Negative idle times are sent as 0.
  Add32(out, static_cast<uint32_t>(std::max(s.idle_seconds, 0)));
  Add8(out, s.legend_shown ? 1 : 0);
  AddText(out, s.caller);
  AddText(out, s.alias);
  AddText(out, s.screen_file);
  return out;
}

std::optional<NodeStatus> DecodeStatus(std::string_view payload) {
  // Fields are read in the order EncodeStatus wrote them; a failed read only clears the flag, so
  // the final done() check catches truncation and trailing bytes alike.
  Fields f(payload);
  NodeStatus s;
  s.node = static_cast<uint16_t>(f.Get(2));
  s.minutes_left = static_cast<int16_t>(f.Get(2));
  // Values above INT32_MAX are capped instead of wrapping negative.
  s.idle_seconds = static_cast<int32_t>(std::min<uint32_t>(f.Get(4), INT32_MAX));
  s.legend_shown = f.Get(1) != 0;
  s.caller = f.Text();
  s.alias = f.Text();
  s.screen_file = f.Text();
  if (!f.done()) return std::nullopt;
  return s;
}

// Payload: cursor row, column and visibility (a byte each), then runs of cells, each an
// offset and a count (16 bits each) and that many character-attribute pairs.
std::string EncodeScreenChanges(const ScreenPicture* before, const ScreenPicture& now) {
  std::string out;
  size_t i = 0;
  // A moved, shown or hidden cursor alone is enough to send a message, which then carries the
  // three header bytes and no runs.
  bool any = before == nullptr || before->row != now.row || before->col != now.col ||
             before->cursor_visible != now.cursor_visible;
  std::string runs;
  while (i < kCellCount) {
    // With no before, every cell counts as changed, so one run covers all kCellCount cells from
    // offset 0.
    if (before != nullptr && before->cells[i] == now.cells[i]) {
      ++i;
      continue;
    }
    // A run goes on over gaps of up to two equal cells: a new run would cost four bytes.
    size_t last = i;
    // The scan goes on while within three cells of the last changed one: changes at 0 and 3 give
    // one run of 4 cells, while changes at 0 and 4 give two runs of one cell each.
    for (size_t k = i + 1; k < kCellCount && k - last <= 3; ++k) {
      if (before == nullptr || !(before->cells[k] == now.cells[k])) last = k;
    }
    const size_t end = last + 1;
    // Each run holds its first cell's offset and its length, then its cells as character and
    // attribute bytes.
    Add16(runs, static_cast<unsigned>(i));
    Add16(runs, static_cast<unsigned>(end - i));
    for (size_t k = i; k < end; ++k) {
      Add8(runs, now.cells[k].ch);
      Add8(runs, now.cells[k].attr);
    }
    any = true;
    i = end;
  }
  // Nothing changed, neither cells nor cursor: the caller gets an empty string and sends no
  // message.
  if (!any) return "";
  // The cursor header goes first but is written only now, once it is known that something will be
  // sent.
  Add8(out, static_cast<unsigned>(now.row));
  Add8(out, static_cast<unsigned>(now.col));
  Add8(out, now.cursor_visible ? 1 : 0);
  return out + runs;
}

bool ApplyScreenChanges(std::string_view payload, ScreenPicture& picture) {
  Fields f(payload);
  // The header is read and range-checked before picture is touched; row 0 or column 81 fail here.
  int row = static_cast<int>(f.Get(1));
  int col = static_cast<int>(f.Get(1));
  bool visible = f.Get(1) != 0;
  if (!f.ok() || row < 1 || row > VirtualScreen::kRows || col < 1 || col > VirtualScreen::kCols)
    return false;
  picture.row = row;
  picture.col = col;
  picture.cursor_visible = visible;
  // Runs repeat until the payload is used up exactly; a zero-count run is accepted.
  while (!f.done()) {
    size_t at = f.Get(2), count = f.Get(2);
    // A run reaching past the last cell is refused before any of its cells are written, such as
    // offset 1999 with count 2 on a 2000-cell screen.
    if (!f.ok() || at + count > kCellCount) return false;
    for (size_t k = at; k < at + count; ++k) {
      uint8_t ch = static_cast<uint8_t>(f.Get(1));
      uint8_t attr = static_cast<uint8_t>(f.Get(1));
      picture.cells[k] = Cell{ch, attr};
    }
    // A run cut short shows up only here, after zero cells have been written for the missing
    // bytes, so picture is partly changed on failure.
    if (!f.ok()) return false;
  }
  return true;
}

std::string EncodeKey(int code) {
  std::string out;
  // Negative codes become large unsigned values that DecodeKey refuses.
  Add32(out, static_cast<uint32_t>(code));
  return out;
}

std::optional<int> DecodeKey(std::string_view payload) {
  Fields f(payload);
  uint32_t v = f.Get(4);
  // Exactly four bytes are required, and the value must fit 16 bits.
  if (!f.done() || v > 0xFFFF) return std::nullopt;
  return static_cast<int>(v);
}

bool MessageReader::Next(MonitorMessage& type, std::string& payload) {
  // The five-byte header must be complete before the length can be looked at.
  if (broken_ || buffer_.size() < 5) return false;
  Fields f(std::string_view(buffer_).substr(1, 4));
  uint32_t length = f.Get(4);
  // The length is checked before waiting for the body, so a huge length breaks the stream at once
  // instead of being buffered for; the buffer is dropped and every later call returns false.
  if (length > kMaxMonitorPayload) {
    broken_ = true;
    buffer_.clear();
    return false;
  }
  if (buffer_.size() < 5 + length) return false;
  // The type byte is not checked against the enum here.
  type = static_cast<MonitorMessage>(static_cast<uint8_t>(buffer_[0]));
  payload.assign(buffer_, 5, length);
  buffer_.erase(0, 5 + length);
  return true;
}

bool MonitorPeerAllowed(uint32_t peer_uid, uint32_t door_uid) {
  // User id 0 may watch any door.
  return peer_uid == door_uid || peer_uid == 0;
}

// Node 7 gives nodes/7, which Listen puts under the game directory.
std::string NodeSocketPath(int node) { return std::string(kNodesFolder) + "/" + std::to_string(node); }

}  // namespace ak
