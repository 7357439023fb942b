/*
 * Checks KeySequenceReader against byte runs from common terminals. Each complete sequence must
 * come out as exactly one key code or 0, and other bytes must pass through. Sequences cut short
 * must end as nothing or as the Esc key.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

namespace ak {
namespace {

// What a run of bytes comes out as: every answer of Feed other than kMore, then what
// Expire gives when a sequence is left under way (marked by a trailing -2 when nothing was).
std::vector<int> Keys(const std::string& bytes) {
  KeySequenceReader r;
  std::vector<int> out;
  for (unsigned char b : bytes) {
    int k = r.Feed(b);
    if (k != KeySequenceReader::kMore) out.push_back(k);
  }
  // -2 marks that nothing was pending, which tells a sequence completed by Feed apart from one
  // settled by Expire.
  out.push_back(r.Pending() ? r.Expire() : -2);
  // Either path must leave the reader with nothing pending.
  EXPECT_FALSE(r.Pending());
  return out;
}

TEST(KeySequenceReader, EachKeyOfTheCommonTerminalsIsOneKey) {
  struct Case {
    const char* what;
    std::string bytes;
    int key;
  };
  const std::vector<Case> cases = {
      {"xterm/PuTTY/SyncTERM Up", "\x1b[A", kKeyUp},
      {"Down", "\x1b[B", kKeyDown},
      {"Right", "\x1b[C", kKeyRight},
      {"Left", "\x1b[D", kKeyLeft},
      {"application-mode Left", "\x1bOD", kKeyLeft},
      {"xterm Home", "\x1b[H", kKeyHome},
      {"xterm End", "\x1b[F", kKeyEnd},
      {"application-mode Home", "\x1bOH", kKeyHome},
      {"PuTTY Home", "\x1b[1~", kKeyHome},
      {"PuTTY End", "\x1b[4~", kKeyEnd},
      {"rxvt Home", "\x1b[7~", kKeyHome},
      {"Insert", "\x1b[2~", kKeyInsert},
      {"Delete", "\x1b[3~", kKeyDelete},
      {"Page Up", "\x1b[5~", kKeyPageUp},
      {"Page Down", "\x1b[6~", kKeyPageDown},
      {"xterm F1", "\x1bOP", kKeyF1},
      {"xterm F4", "\x1bOS", kKeyF4},
      {"PuTTY F1", "\x1b[11~", kKeyF1},
      {"F5", "\x1b[15~", kKeyF5},
      {"F10", "\x1b[21~", kKeyF10},
      {"Linux console F1", "\x1b[[A", kKeyF1},
      {"Linux console F5", "\x1b[[E", kKeyF5},
      {"F11 (no PC code here)", "\x1b[23~", 0},
      {"Ctrl-Left", "\x1b[1;5D", 0},
      {"SyncTERM End", "\x1b[K", 0},
      {"Shift-Tab", "\x1b[Z", 0},
      {"a cursor report", "\x1b[12;1R", 0},
      {"Alt-D", "\x1b" "d", 0},
      {"Alt-Up as Esc Esc [ A", "\x1b\x1b[A", kKeyUp},
      {"a character set choice", "\x1b(B", 0},
      {"parameters past the limit", "\x1b[" + std::string(40, '1') + "~", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case must finish inside Feed: one answer, then -2 for nothing pending.
    EXPECT_EQ(Keys(c.bytes), (std::vector<int>{c.key, -2}));
  }
}

TEST(KeySequenceReader, OtherBytesPassAndSequencesCutShortAreNothing) {
  EXPECT_EQ(Keys("ab\r"), (std::vector<int>{'a', 'b', '\r', -2}));
  EXPECT_EQ(Keys("a\x1b[Db"), (std::vector<int>{'a', kKeyLeft, 'b', -2}));
  EXPECT_EQ(Keys("\x1b"), (std::vector<int>{kKeyEsc})) << "a lone Esc is the Esc key";
  EXPECT_EQ(Keys("\x1b\x1b"), (std::vector<int>{kKeyEsc}));
  EXPECT_EQ(Keys("\x1b["), (std::vector<int>{0})) << "never its letters";
  EXPECT_EQ(Keys("\x1b[1"), (std::vector<int>{0}));
  // The '\r' cuts off ESC [ 1 with no key, and Feed returns it as itself.
  EXPECT_EQ(Keys("\x1b[1\r"), (std::vector<int>{'\r', -2})) << "Enter is never swallowed";
  EXPECT_EQ(Keys("\x1b\b"), (std::vector<int>{'\b', -2}));
  // The second Esc drops ESC [ 1 without giving a 0, so only Down comes out.
  EXPECT_EQ(Keys("\x1b[1\x1b[B"), (std::vector<int>{kKeyDown, -2}))
      << "an Esc inside a sequence starts the next";
  // '1' cannot end ESC [ [, so it gives 0 and is swallowed; 'x' then passes as itself.
  EXPECT_EQ(Keys("\x1b[[1x"), (std::vector<int>{0, 'x', -2}));
  // 0x82 is at or above 0x7F, so it ends ESC O and comes back as itself.
  EXPECT_EQ(Keys("\x1bO\x82"), (std::vector<int>{0x82, -2}));
}

}  // namespace
}  // namespace ak
