/*
 * Tests ShowFile through a TimedSession: each test writes files into the fake directory, feeds
 * keys to the transport, calls ShowFile and checks the bytes sent to the caller, the tracked
 * cursor and the fake clock. SetUp makes the caller remote and empties the send record, so Sent()
 * holds only what ShowFile and its prompts produced.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/door.h"
#include "kit/timed_input_test.h"

namespace ak {
namespace {

using testing::TimedSession;

const std::string E = "\x1b";
// The ANSI page prompt of PromptContinueOrExit starts with this, while PressEnter's starts with "
// Press <", so counting it counts page prompts only.
const std::string kPagePrompt = " Press (";

std::string Lines(int n, const std::string& extra = "") {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    t += "Line " + std::to_string(i) + (i == 3 ? extra : "") + "\r\n";
  }
  return t;
}

// The search restarts one byte past each match, so overlapping matches are counted too.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ShowFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.RemoteCaller();
    s.ClearSent();
  }
  TimedSession s;
};

TEST_F(ShowFileTest, PlainFilePausesEvery21LinesAndEnterGoesOn) {
  s.h.dir.Write("rules.txt", Lines(50));
  s.transport.Feed("\r\r");
  s.door.ShowFile("rules.txt", 0, 1);
  std::string sent = s.Sent();
  EXPECT_EQ(Count(sent, kPagePrompt), 2u);
  for (int i = 1; i <= 50; ++i) {
    std::string line = "Line " + std::to_string(i) + std::string(1, '\0') + "\r\n";
    EXPECT_EQ(Count(sent, line), 1u) << line;
  }
  // The prompts come after lines 21 and 42, each followed by a cleared screen.
  EXPECT_LT(sent.find(std::string("Line 21\0", 8)), sent.find(kPagePrompt));
  EXPECT_LT(sent.find(kPagePrompt), sent.find(std::string("Line 22\0", 8)));
  EXPECT_EQ(Count(sent, E + "[2J"), 3u);
  EXPECT_EQ(s.cs().CursorRow, 9);  // 8 lines on the last page
}

TEST_F(ShowFileTest, AnsweringEStopsTheDisplay) {
  s.h.dir.Write("rules.txt", Lines(50));
  // A lower-case "e" ends the display as an upper-case one would.
  s.transport.Feed("e");
  s.door.ShowFile("rules.txt", 0, 1);
  std::string sent = s.Sent();
  EXPECT_EQ(Count(sent, kPagePrompt), 1u);
  EXPECT_NE(sent.find(std::string("Line 21\0", 8)), std::string::npos);
  EXPECT_EQ(sent.find("Line 22"), std::string::npos);
}

// Exactly 21 lines: the 21st is also the last, so the i + 1 < size test skips the prompt.
TEST_F(ShowFileTest, NoPageBreakAfterTheLastLine) {
  s.h.dir.Write("page.txt", Lines(21));
  s.door.ShowFile("page.txt", 0, 1);
  EXPECT_EQ(Count(s.Sent(), kPagePrompt), 0u);
}

// The spaces around the name check that it is trimmed before the file is looked up.
TEST_F(ShowFileTest, CursorMovingFileIsSentWholeInOneSend) {
  std::string art = Lines(30, E + "[2A" + E + "[1;33m");
  s.h.dir.Write("main.ans", art);
  s.door.ShowFile(" main.ans ", 0, 1);
  std::string joined;
  for (int i = 1; i <= 30; ++i)
    joined += "Line " + std::to_string(i) + (i == 3 ? E + "[2A" + E + "[1;33m" : "");
  std::string sent = s.Sent();
  // After the clearing sequence: the lines joined without line ends and one 0 byte.
  EXPECT_EQ(sent.substr(sent.find("[2J") + 3), joined + std::string(1, '\0'));
  EXPECT_EQ(s.cs().CursorRow, 30);
  EXPECT_EQ(s.local().RowText(1).substr(0, 12), "Line 1Line 2");
}

TEST_F(ShowFileTest, CursorMovesAreFoundInEitherCase) {
  for (const std::string& seq : {E + "[s", E + "[5C", E + "[1;2d", E + "[B", E + "[S"}) {
    s.h.dir.Write("a.ans", Lines(25, seq));
    s.ClearSent();
    s.door.ShowFile("a.ans", 0, 1);
    EXPECT_EQ(Count(s.Sent(), kPagePrompt), 0u) << seq.substr(1);
  }
}

// H, J and m are not among the cursor-moving finals, so these 30 lines are paged and get one
// prompt.
TEST_F(ShowFileTest, AbsolutePositioningAloneIsPaged) {
  s.h.dir.Write("pos.ans", Lines(30, E + "[5;10H" + E + "[2J" + E + "[0;31m"));
  s.transport.Feed("\r");
  s.door.ShowFile("pos.ans", 0, 1);
  EXPECT_EQ(Count(s.Sent(), kPagePrompt), 1u);
  EXPECT_NE(s.Sent().find("[5;10H" + E + "[2J" + E + "[0;31m" + std::string(1, '\0') + "\r\n"),
            std::string::npos);
}

TEST_F(ShowFileTest, TextEndsAtCtrlZAndBareLineFeedsEndLines) {
  s.h.dir.Write("sauce.ans", "one\ntwo\r\nthree\x1a" "SAUCE00 record");
  s.door.ShowFile("sauce.ans", 0, 1);
  std::string sent = s.Sent();
  // The explicit length 20 keeps the embedded NUL bytes in the expected text.
  EXPECT_NE(sent.find(std::string("one\0\r\ntwo\0\r\nthree\0\r\n", 20)), std::string::npos);
  EXPECT_EQ(sent.find("SAUCE"), std::string::npos);
  EXPECT_EQ(s.local().RowText(3).substr(0, 6), "three ");
}

TEST_F(ShowFileTest, MissingFileSaysSoAndWaitsTwoSeconds) {
  s.cs().CursorRow = 4;
  s.door.ShowFile("nothere.ans", 0, 1);
  EXPECT_EQ(s.Sent(), "\r\n" + E + "[5;32f" + E + "[1;31;40mFile not found!" + E + "[0m" +
                          "\x07\r\n");
  EXPECT_EQ(s.h.clock.Monotonic(), 2);
}

// With clearFirst 0 an empty DisplayText at row 1, column 1 is sent instead of a clearing, and
// pauseAfter 1 ends with the PressEnter prompt.
TEST_F(ShowFileTest, PauseAfterAndNoClearing) {
  s.h.dir.Write("short.txt", "hi\r\n");
  s.cs().CursorRow = 8;
  s.transport.Feed("\r");
  s.door.ShowFile("short.txt", 1, 0);
  std::string sent = s.Sent();
  EXPECT_EQ(sent.substr(0, 20), E + "[1;1f" + E + "[1;37;40m" + E + "[0m");
  EXPECT_EQ(sent.find("[2J"), std::string::npos);
  EXPECT_NE(sent.find(" Press <"), std::string::npos);
}

TEST_F(ShowFileTest, NamesAreFoundInAnyLetterCase) {
  s.h.dir.Write("MAIN.ANS", "x\r\n");
  s.door.ShowFile("main.ans", 0, 1);
  EXPECT_EQ(s.Sent().find("File not found"), std::string::npos);
}

}  // namespace
}  // namespace ak
