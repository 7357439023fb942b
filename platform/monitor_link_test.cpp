/*
 * Checks the monitor protocol on its own: status and key payloads round-trip and reject bad
 * lengths, screen changes turn an old picture into the new one with few bytes for a single cell,
 * MessageReader reassembles messages however the stream is chunked, and only the door's user or
 * root may watch.
 */
#include "platform/monitor_link.h"

#include <gtest/gtest.h>

namespace ak {
namespace {

// Renders escape sequences on a fresh VirtualScreen and snapshots it, so pictures come from the
// real terminal code.
ScreenPicture Drawn(std::string_view text) {
  VirtualScreen v;
  v.Write(text);
  return PictureOf(v);
}

TEST(MonitorLink, StatusRoundTripsWithEveryField) {
  NodeStatus s;
  s.node = 12;
  s.caller = "John Doe";
  s.alias = "Razor";
  // A negative minute count checks that the sign survives the 16-bit field.
  s.minutes_left = -3;
  s.idle_seconds = 75;
  s.screen_file = "main.ans";
  s.legend_shown = true;
  std::optional<NodeStatus> back = DecodeStatus(EncodeStatus(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(MonitorLink, MalformedPayloadsAreRejected) {
  NodeStatus one;
  one.node = 1;
  one.caller = "A";
  std::string status = EncodeStatus(one);
  // Dropping the last byte cuts the final text short; an extra byte is trailing data, which done()
  // rejects.
  EXPECT_FALSE(DecodeStatus(status.substr(0, status.size() - 1)));
  EXPECT_FALSE(DecodeStatus(status + "x"));
  EXPECT_FALSE(DecodeKey("\x01\x02"));
  EXPECT_FALSE(DecodeKey(std::string("\x00\x00\x01\x00", 4)));  // beyond 16 bits

  ScreenPicture p;
  // Row 0, a column past 80, a run past the last cell, a run cut short.
  EXPECT_FALSE(ApplyScreenChanges(std::string("\x00\x01\x01", 3), p));
  EXPECT_FALSE(ApplyScreenChanges(std::string("\x01\x51\x01", 3), p));
  // The offset bytes read little-endian as 1999, and a count of 2 would end past the 2000th cell.
  EXPECT_FALSE(ApplyScreenChanges(std::string("\x01\x01\x01\xCF\x07\x02\x00", 7) + "AaBb", p));
  // A run of two cells carrying only one character-attribute pair.
  EXPECT_FALSE(ApplyScreenChanges(std::string("\x01\x01\x01\x00\x00\x02\x00", 7) + "Aa", p));
}

TEST(MonitorLink, ChangesBringAnOldPictureToTheNewOne) {
  // The base screen, redrawn the same way at the start of each case so that only the case's extra
  // writes differ.
  const ScreenPicture before = Drawn("\x1b[2J\x1b[1;1Hhello there\x1b[10;5H\x1b[1;31mred");
  struct Case {
    const char* what;
    std::string more;
  } cases[] = {
      {"nothing", ""},
      {"one cell", "\x1b[1;1HJ"},
      {"cells far apart", "\x1b[1;1HJ\x1b[23;80Hz"},
      {"a gap of equal cells", "\x1b[1;1HJe\x1b[1;5HO"},
      {"colour only", "\x1b[10;5H\x1b[0;32mred"},
      {"cursor only", "\x1b[5;6H"},
      {"cursor hidden", "\x1b[?25l"},
  };
  // The gap case changes offsets 0 and 4 only, with three equal cells between, so its changes
  // split into two runs that must still apply correctly.
  for (const Case& c : cases) {
    VirtualScreen v;
    v.Write("\x1b[2J\x1b[1;1Hhello there\x1b[10;5H\x1b[1;31mred");
    v.Write(c.more);
    const ScreenPicture now = PictureOf(v);
    std::string changes = EncodeScreenChanges(&before, now);
    // An empty result must mean exactly that the pictures are equal, which covers the nothing
    // case.
    EXPECT_EQ(changes.empty(), before == now) << c.what;
    if (changes.empty()) continue;
    ScreenPicture applied = before;
    ASSERT_TRUE(ApplyScreenChanges(changes, applied)) << c.what;
    EXPECT_EQ(applied, now) << c.what;
  }
  // A whole picture onto an empty one.
  ScreenPicture empty;
  // A null before encodes every cell, so an all-default picture becomes the base picture.
  ASSERT_TRUE(ApplyScreenChanges(EncodeScreenChanges(nullptr, before), empty));
  EXPECT_EQ(empty, before);
}

TEST(MonitorLink, OneChangedCellCostsOneShortMessage) {
  const ScreenPicture before = Drawn("abc");
  const ScreenPicture now = Drawn("abd");
  // Cursor (3 bytes), offset and count (4), the cell (2).
  EXPECT_EQ(EncodeScreenChanges(&before, now).size(), 9u);
}

TEST(MonitorLink, ReaderSplitsMessagesWhateverTheChunks) {
  std::string stream = EncodeMessage(MonitorMessage::kKey, EncodeKey(kKeyUp)) +
                       EncodeMessage(MonitorMessage::kWatch, "") +
                       EncodeMessage(MonitorMessage::kKey, EncodeKey('a'));
  // Chunks of 1 and 3 bytes split headers and payloads across Append calls; the whole stream at
  // once leaves three messages waiting together.
  for (size_t chunk : {size_t{1}, size_t{3}, stream.size()}) {
    MessageReader r;
    std::vector<std::pair<MonitorMessage, std::string>> got;
    for (size_t i = 0; i < stream.size(); i += chunk) {
      r.Append(std::string_view(stream).substr(i, chunk));
      MonitorMessage t;
      std::string p;
      while (r.Next(t, p)) got.emplace_back(t, p);
    }
    // Next is drained after every Append, so each message must come out exactly once whatever the
    // split.
    ASSERT_EQ(got.size(), 3u) << chunk;
    EXPECT_EQ(got[0].first, MonitorMessage::kKey);
    EXPECT_EQ(DecodeKey(got[0].second), kKeyUp);
    // The watch message has an empty payload, only its five header bytes.
    EXPECT_EQ(got[1].first, MonitorMessage::kWatch);
    EXPECT_EQ(DecodeKey(got[2].second), 'a');
  }
}

TEST(MonitorLink, AnOversizedLengthBreaksTheStream) {
  MessageReader r;
  // The length bytes read little-endian as 0x7FFFFFFF, far over kMaxMonitorPayload, and the stream
  // breaks without waiting for that many bytes.
  r.Append(std::string("K\xFF\xFF\xFF\x7F", 5));
  MonitorMessage t;
  std::string p;
  EXPECT_FALSE(r.Next(t, p));
  EXPECT_TRUE(r.broken());
}

TEST(MonitorLink, OnlyTheDoorsUserAndRootMayWatch) {
  struct Case {
    uint32_t peer, door;
    bool allowed;
  } cases[] = {{1000, 1000, true}, {0, 1000, true}, {1001, 1000, false}, {65534, 0, false},
               {0, 0, true}};
  // Root may watch any door, but a door run as root admits no other user.
  for (const Case& c : cases) {
    EXPECT_EQ(MonitorPeerAllowed(c.peer, c.door), c.allowed) << c.peer << " " << c.door;
  }
}

}  // namespace
}  // namespace ak
