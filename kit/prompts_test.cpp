#include <gtest/gtest.h>

#include <string>

#include "kit/door.h"
#include "kit/timed_input_test.h"

namespace ak {
namespace {

using testing::CallerView;
using testing::TimedSession;

const std::string E = "\x1b";

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.RemoteCaller();
    s.ClearSent();
  }
  TimedSession s;
};

TEST_F(PromptTest, DetectGraphicsTakesAnyCursorReportOnTheFirstTry) {
  s.cs().AnsiMode = 0;
  s.transport.Feed("junk typed before");  // thrown away before the request
  s.transport.Answer(E + "[6n", E + "[12;1R");
  s.door.DetectGraphics();
  EXPECT_EQ(s.cs().AnsiMode, -1);
  EXPECT_EQ(s.Sent(), E + "[6n");
  EXPECT_EQ(s.h.clock.Monotonic(), 2);
  EXPECT_TRUE(s.transport.input.empty());  // the rest of the report is flushed
}

TEST_F(PromptTest, DetectGraphicsGivesUpAfterTwoSilentTries) {
  s.cs().AnsiMode = 0;
  s.transport.Answer(E + "[6n", "?");  // answers, but not with a report
  s.door.DetectGraphics();
  EXPECT_EQ(s.cs().AnsiMode, 0);
  EXPECT_EQ(s.Sent(), E + "[6n" + E + "[6n");
  EXPECT_EQ(s.h.clock.Monotonic(), 4);
}

TEST_F(PromptTest, DetectGraphicsLocallyIsAlwaysAnsiAtOnce) {
  s.cs().LocalMode = 1;
  s.cs().AnsiMode = 0;
  s.door.DetectGraphics();
  EXPECT_EQ(s.cs().AnsiMode, -1);
  EXPECT_EQ(s.h.clock.Monotonic(), 0);
  EXPECT_EQ(s.Sent(), "");
}

TEST_F(PromptTest, AnsiPressEnterOnRow23ScrollsPromptsAndClearsTheRowAfter) {
  s.cs().CursorRow = 23;
  s.cs().CursorCol = 7;
  s.transport.Feed("ignored\r");
  s.door.PressEnter();
  std::string sent = s.Sent();
  // One line scrolled first, then the prompt centred on row 23 with ENTER blinking white.
  EXPECT_EQ(sent.substr(0, 4), "\r\n\r\n");
  std::string prompt = E + "[23;26f" + E + "[1;31;40m Press <" + E + "[0m" + E + "[1;37;40m" +
                       E + "[5;37;40mENTER" + E + "[0m" + E + "[1;31;40m> to Continue " + E +
                       "[0m";
  EXPECT_NE(sent.find(prompt), std::string::npos) << sent;
  // Typing is not echoed; after Enter row 23 is cleared and the cursor is where it was.
  EXPECT_EQ(sent.find("ignored"), std::string::npos);
  EXPECT_NE(sent.find(E + "[1;37;40m" + E + "[0K", sent.find(prompt)), std::string::npos);
  EXPECT_EQ(s.cs().CursorRow, 23);
  EXPECT_EQ(s.cs().CursorCol, 1);  // NewLines moved it to the start of the line
  EXPECT_EQ(s.cs().SkipNewline, 0);
  EXPECT_EQ(CallerView(sent).RowText(23), std::string(80, ' '));
}

TEST_F(PromptTest, PlainPressEnterIsIndentedAndStays) {
  s.cs().AnsiMode = 0;
  s.cs().CursorRow = 5;
  s.transport.Feed(std::string(81, 'x') + "\r");
  s.door.PressEnter();
  std::string sent = s.Sent();
  EXPECT_EQ(sent, "\r\n" + std::string(27, ' ') + " Press <ENTER> to Continue " + "\x07");
  EXPECT_EQ(s.cs().InputResult, std::string(80, 'x'));  // the 81st rang the bell
}

TEST_F(PromptTest, ContinueOrExitReadsOneKeyUnseen) {
  s.cs().CursorRow = 10;
  s.cs().CursorCol = 4;
  s.transport.Feed("eX");
  s.door.PromptContinueOrExit();
  EXPECT_EQ(s.cs().InputResult, "e");
  std::string sent = s.Sent();
  EXPECT_NE(sent.find(E + "[23;19f" + E + "[1;31;40m Press ("), std::string::npos) << sent;
  EXPECT_NE(sent.find("to Exit "), std::string::npos);
  EXPECT_EQ(sent.find("\r\n"), std::string::npos);
  // The row-23 clearing put the tracked cursor on row 23 before it was remembered.
  EXPECT_EQ(s.cs().CursorRow, 23);
  EXPECT_EQ(s.transport.input.size(), 1u);
}

TEST_F(PromptTest, PlainContinueOrExitEndsItsLine) {
  s.cs().AnsiMode = 0;
  s.cs().CursorRow = 23;
  s.transport.Feed("\r");
  s.door.PromptContinueOrExit();
  EXPECT_EQ(s.Sent(), "\r\n\r\n" + std::string(20, ' ') +
                          "Press (ENTER) to Continue or (E) to Exit\r\n\r\n");
  EXPECT_EQ(s.cs().InputResult, "");
}

}  // namespace
}  // namespace ak
