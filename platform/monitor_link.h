// The messages a door and the sysop's monitors (asphmon) exchange on the node's socket. Each
// message is one type byte, a 32-bit little-endian payload length and the payload. The door
// sends the node's status and the local screen (as runs of changed cells; a whole picture is
// a run over all of it); a monitor asks to watch and sends the sysop's keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace ak {

enum class MonitorMessage : uint8_t {
  kStatus = 'I',   // door: who is on the node (sent first to every monitor)
  kScreen = 'S',   // door: cursor and changed cells of the local screen
  kRefused = 'X',  // door: the connection is not allowed (text says why), then it closes
  kWatch = 'W',    // monitor: send me the screen from now on
  kKey = 'K',      // monitor: a key of the sysop's keyboard (a PC key code)
};

// A payload above this size is garbage: the connection is dropped.
inline constexpr uint32_t kMaxMonitorPayload = 64 * 1024;

// What a node listing shows of the call on a node.
struct NodeStatus {
  int node = 0;
  std::string caller;       // the caller's name from the drop file
  std::string alias;        // the caller's alias in the game, once signed on
  int minutes_left = 0;
  int idle_seconds = 0;     // since the caller's (or the sysop's) last key
  std::string screen_file;  // the screen file shown last
  bool legend_shown = false;  // the status rows show the sysop's key legend
  bool operator==(const NodeStatus&) const = default;
};

// The local screen as a monitor last received it.
struct ScreenPicture {
  std::array<Cell, VirtualScreen::kCols * VirtualScreen::kRows> cells{};
  int row = 1, col = 1;
  bool cursor_visible = true;
  bool operator==(const ScreenPicture&) const = default;
};

ScreenPicture PictureOf(const VirtualScreen& screen);
// Copies a picture into a screen (cells and cursor).
void ShowPicture(const ScreenPicture& picture, VirtualScreen& screen);

std::string EncodeMessage(MonitorMessage type, std::string_view payload);

std::string EncodeStatus(const NodeStatus& status);
std::optional<NodeStatus> DecodeStatus(std::string_view payload);

// The cursor and the runs of cells where `now` differs from `before`; with no `before`, the
// whole picture. Empty when nothing changed.
std::string EncodeScreenChanges(const ScreenPicture* before, const ScreenPicture& now);
// Applies a screen payload to `picture`; false (picture unspecified) when it is malformed.
bool ApplyScreenChanges(std::string_view payload, ScreenPicture& picture);

std::string EncodeKey(int code);
std::optional<int> DecodeKey(std::string_view payload);

// Splits a byte stream into messages.
class MessageReader {
 public:
  void Append(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message; false when none is complete yet or the stream is broken.
  bool Next(MonitorMessage& type, std::string& payload);
  // A length beyond kMaxMonitorPayload came: nothing more can be read.
  bool broken() const { return broken_; }

 private:
  std::string buffer_;
  bool broken_ = false;
};

// Whether a peer with user id `peer_uid` may watch a door that runs as `door_uid`: the
// door's own user and root only.
bool MonitorPeerAllowed(uint32_t peer_uid, uint32_t door_uid);

// Where node `node`'s socket is, relative to the game directory.
std::string NodeSocketPath(int node);
inline constexpr const char* kNodesFolder = "nodes";

}  // namespace ak
