#include <gtest/gtest.h>

#include <array>
#include <string>

#include "kit/door.h"
#include "kit/timed_input_test.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace ak {
namespace {

using testing::CallerView;
using testing::TimedSession;

// Rows 1-23 of a screen, characters and colours.
std::array<Cell, 1840> TextRows(const VirtualScreen& v) {
  std::array<Cell, 1840> out;
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 80; ++c) out[static_cast<size_t>((r - 1) * 80 + c - 1)] = v.At(r, c);
  return out;
}

class ChatTest : public ::testing::Test {
 protected:
  explicit ChatTest(DateTime start = {2026, 12, 12, 14, 5, 0}) : s(start) {}
  void SetUp() override {
    s.RemoteCaller();
    s.cs().KeyboardTimeout = 3600;
    // A screen of several colours, a blinking word, and a full last row.
    s.door.ClearScreen(0);
    s.door.DisplayText("Welcome to the ~street~!", 14, 1, 0, 0, 2, 5, 0, 0, 0, 1);
    s.door.DisplayText("Danger", 12, 0, 1, 0, 4, 70, 0, 0, 0, 0);
    s.door.DisplayText(std::string(79, '='), 3, 0, 0, 0, 23, 1, 0, 0, 0, 0);
    s.door.DisplayText("How many? ", 15, 0, 0, 0, 10, 1, 0, 0, 0, 0);
    before_ = TextRows(s.local());
    callerBefore_ = TextRows(CallerView(s.Sent()));
    s.ClearSent();
  }
  // The answer prompt at row 10: the caller has typed "12" when the sysop steps in.
  void AnswerPrompt() { s.door.InputField(5, 0, 10, 0, 0, "", 11, 0, 0, 0, 1); }

  TimedSession s;
  std::array<Cell, 1840> before_;        // the sysop's screen before the chat
  std::array<Cell, 1840> callerBefore_;  // and the caller's
};

TEST_F(ChatTest, ChatGivesItsMinutesBackAndTheCallerGetsTheScreenBack) {
  s.transport.Feed("12");
  s.console.KeyAt(1, kKeyF10);
  s.transport.FeedAt(2, "hello sysop\r");
  s.console.KeyAt(10, 'h');
  s.console.KeyAt(10, 'i');
  s.console.KeyAt(10, 13);
  s.console.KeyAt(900, kKeyEsc);   // 14:20:00
  s.transport.FeedAt(901, "\r");   // Enter at the prompt after the chat
  s.transport.FeedAt(902, "3\r");  // and the interrupted answer goes on
  AnswerPrompt();

  EXPECT_EQ(s.cs().InputResult, "123");
  EXPECT_EQ(s.cs().SysopTimeAdjust, -15);
  EXPECT_EQ(s.cs().TimeLeft, 60 - 15 + 15);  // 15 minutes used, 15 given back
  EXPECT_EQ(s.cs().ChatActive, 0);

  std::string sent = s.Sent();
  EXPECT_NE(sent.find("Sysop CHAT active at 14:05"), std::string::npos);
  EXPECT_NE(sent.find("Sysop CHAT ended at 14:20"), std::string::npos);
  // Both sides' lines were echoed in light green.
  EXPECT_NE(sent.find("\x1b[1;32;40mh\x1b[0m"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[1;32;40mi\x1b[0m"), std::string::npos);

  // Everything after the chat's last prompt redraws the caller's screen.
  size_t redraw = sent.rfind("\x1b[2J");
  ASSERT_NE(redraw, std::string::npos);
  VirtualScreen caller = CallerView(sent.substr(redraw - 10));
  std::array<Cell, 1840> after = TextRows(caller);
  // The typed "12" and the "3" typed after the redraw stand behind the question.
  auto withAnswer = [](std::array<Cell, 1840> rows) {
    rows[9 * 80 + 10] = Cell{'1', 0x0A};
    rows[9 * 80 + 11] = Cell{'2', 0x0A};
    rows[9 * 80 + 12] = Cell{'3', 0x0A};
    return rows;
  };
  std::array<Cell, 1840> expected = withAnswer(callerBefore_);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(after[i].ch, expected[i].ch) << "row " << i / 80 + 1 << " col " << i % 80 + 1;
    ASSERT_EQ(after[i].attr, expected[i].attr) << "row " << i / 80 + 1 << " col " << i % 80 + 1;
  }
  // The sysop's screen is back as well.
  EXPECT_EQ(TextRows(s.local()), withAnswer(before_));
}

TEST_F(ChatTest, F10InsideTheChatIsRefused) {
  s.console.KeyAt(1, kKeyF10);
  s.console.KeyAt(2, kKeyF10);
  s.console.KeyAt(3, kKeyEsc);
  s.transport.FeedAt(4, "\r");
  s.transport.FeedAt(5, "\r");
  AnswerPrompt();
  EXPECT_EQ(s.cs().SysopTimeAdjust, 0);
  size_t first = s.Sent().find("Sysop CHAT active");
  EXPECT_EQ(s.Sent().find("Sysop CHAT active", first + 1), std::string::npos);
}

TEST_F(ChatTest, WithTheLocalDisplayOffTheChatStillShowsAndTheScreenIsClearedAfter) {
  s.console.PushKey(kKeyF9);  // display off: the local screen goes blank
  s.console.KeyAt(1, kKeyF10);
  s.console.KeyAt(2, 'x');
  s.console.KeyAt(3, kKeyEsc);
  s.transport.FeedAt(4, "\r");
  s.transport.FeedAt(5, "\r");
  AnswerPrompt();
  EXPECT_EQ(s.cs().LocalDisplay, 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.local().RowText(r), std::string(80, ' ')) << r;
  // The chat itself was shown: the caller's echo of the sysop's "x" came from it.
  EXPECT_NE(s.Sent().find("\x1b[3;1f\x1b[1;32;40mx"), std::string::npos);
}

TEST_F(ChatTest, ChatDuringPressEnterKeepsItsLineEnds) {
  s.console.KeyAt(1, kKeyF10);
  s.transport.FeedAt(2, "one\r");
  s.transport.FeedAt(3, "two\r");
  s.console.KeyAt(4, kKeyEsc);
  s.transport.FeedAt(5, "\r");
  s.transport.FeedAt(6, "\r");
  s.door.PressEnter();
  std::string sent = s.Sent();
  EXPECT_NE(sent.find("\x1b[3;1f\x1b[1;32;40mo"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[4;1f\x1b[1;32;40mt"), std::string::npos) << sent;
  EXPECT_EQ(s.cs().SkipNewline, 0);
}

class MidnightChat : public ChatTest {
 protected:
  MidnightChat() : ChatTest({2026, 12, 12, 23, 55, 0}) {}
};

TEST_F(MidnightChat, CountsItsMinutesOverMidnight) {
  s.console.KeyAt(1, kKeyF10);
  s.console.KeyAt(900, kKeyEsc);  // 00:10
  s.transport.FeedAt(901, "\r");
  s.transport.FeedAt(902, "\r");
  AnswerPrompt();
  EXPECT_EQ(s.cs().SysopTimeAdjust, -15);
  EXPECT_NE(s.Sent().find("Sysop CHAT ended at 00:10"), std::string::npos);
}

TEST_F(ChatTest, ShellTellsTheCallerAndResetsTheIdleClock) {
  s.cs().KeyboardTimeout = 300;
  s.console.shell = [&] { s.h.clock.Sleep(1000); };  // a long shell
  s.transport.Feed("12");
  s.console.KeyAt(1, kKeyF5);
  s.transport.FeedAt(1100, "\r");
  s.transport.FeedAt(1101, "3\r");
  AnswerPrompt();
  EXPECT_EQ(s.console.shells, 1);
  EXPECT_EQ(s.cs().InputResult, "123");
  std::string sent = s.Sent();
  size_t away = sent.find("Sysop has exited to DOS ...");
  size_t back = sent.find("I'm back. Thanks for waiting!");
  ASSERT_NE(away, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  // Centred: 29 characters start at column 25.
  // Centred: 29 characters start at column 25.
  EXPECT_NE(sent.find("\x1b[3;25f\x1b[1;36;40mI'm back."), std::string::npos);
  VirtualScreen caller = CallerView(sent.substr(sent.rfind("\x1b[2J") - 10));
  EXPECT_EQ(caller.RowText(2).substr(4, 20), "Welcome to the stree");
  EXPECT_EQ(caller.RowText(10).substr(0, 13), "How many? 123");
}

TEST_F(ChatTest, AShellThatCannotStartIsARunTimeError) {
  s.console.shell_works = false;
  s.console.KeyAt(1, kKeyF5);
  try {
    AnswerPrompt();
    FAIL() << "the door went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 0);
  }
  EXPECT_NE(s.h.dir.Read("PLIGHT.ERR").find("ERROR #  53"), std::string::npos);
}

}  // namespace
}  // namespace ak
