#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dropfiles/dropfiles.h"
#include "kit/door.h"
#include "kit/timed_input_test.h"
#include "platform/errors.h"

namespace ak {
namespace {

using testing::TimedSession;

const std::string E = "\x1b";

// The bytes DisplayText sends for `text` at a position in colour fg on black.
std::string At(int row, int col, const std::string& colour, const std::string& text) {
  return E + "[" + std::to_string(row) + ";" + std::to_string(col) + "f" + E + colour + "40m" +
         text + E + "[0m";
}
const std::string kGreen = "[1;32;";  // colour 10
const std::string kCyan = "[1;36;";   // colour 11

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.RemoteCaller();
    s.cs().CursorRow = 5;
    s.cs().CursorCol = 1;
    s.ClearSent();
  }
  // An echoing line read, as a chat line or a typed answer.
  void ReadLine(int16_t maxLength, int16_t autoReturn, int32_t timeLimit = 0) {
    s.door.InputField(maxLength, timeLimit, 10, 0, autoReturn, "", 11, 0, 0, 0, 1);
  }
  // Runs until the door ends the call; returns the exit code.
  template <typename F>
  int Ends(F f) {
    try {
      f();
    } catch (const ProgramExit& e) {
      return e.code();
    }
    ADD_FAILURE() << "the call did not end";
    return -1;
  }

  TimedSession s;
};

TEST_F(InputTest, EchoesEachCharacterAtTheTrackedCursorAndEndsTheLine) {
  s.transport.Feed("ab\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().InputResult, "ab");
  EXPECT_EQ(s.Sent(), At(5, 1, kCyan, "") + At(5, 1, kGreen, "a") + At(5, 2, kGreen, "b") + "\r\n");
  EXPECT_EQ(s.cs().CursorRow, 6);
  EXPECT_EQ(s.local().RowText(5).substr(0, 3), "ab ");
}

TEST_F(InputTest, FullFieldRingsTheBellAndDropsTheCharacter) {
  s.transport.Feed("abcd\r");
  ReadLine(3, 0);
  EXPECT_EQ(s.cs().InputResult, "abc");
  EXPECT_EQ(s.Sent(), At(5, 1, kCyan, "") + At(5, 1, kGreen, "a") + At(5, 2, kGreen, "b") +
                          At(5, 3, kGreen, "c") + At(5, 4, "[1;37;", "") + "\x07" + "\r\n");
}

TEST_F(InputTest, AutoReturnEndsAtMaxLengthAndSkipNewlineSuppressesTheLineEnd) {
  s.transport.Feed("xy");
  ReadLine(1, 1);
  EXPECT_EQ(s.cs().InputResult, "x");
  EXPECT_EQ(s.Sent().substr(s.Sent().size() - 2), "\r\n");
  EXPECT_EQ(s.transport.input.size(), 1u);  // "y" is left for the next read

  s.ClearSent();
  s.cs().SkipNewline = 1;
  ReadLine(1, 1);
  EXPECT_EQ(s.cs().InputResult, "y");
  EXPECT_EQ(s.cs().SkipNewline, 0);
  EXPECT_EQ(s.Sent().find("\r\n"), std::string::npos);
}

TEST_F(InputTest, AutoReturnOtherThanZeroOrOneLetsTheFieldGrowUntilEnter) {
  s.transport.Feed("abcd\r");
  ReadLine(2, 2);
  EXPECT_EQ(s.cs().InputResult, "abcd");
}

TEST_F(InputTest, WithoutEchoTheTextIsStillCollected) {
  s.transport.Feed("secret\r");
  s.door.InputField(10, 0, 10, 0, 0, "", 11, 0, 0, 0, 0);
  EXPECT_EQ(s.cs().InputResult, "secret");
  EXPECT_EQ(s.Sent(), At(5, 1, kCyan, "") + "\r\n");
}

struct CharCase {
  const char* name;
  std::string typed;
  int16_t fossil;
  std::string result;
};

class CharacterRules : public InputTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(CharacterRules, DecideWhatIsTaken) {
  s.cs().UseFossil = GetParam().fossil;
  s.transport.Feed(GetParam().typed);
  ReadLine(0, 1);
  EXPECT_EQ(s.cs().InputResult, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Input, CharacterRules,
    ::testing::Values(CharCase{"DelErasesLikeBackspace", "ab\x7f\x7f" "c\r", 0, "c"},
                      CharCase{"Above127Ignored", "a\xe9\xffz\r", 0, "az"},
                      CharCase{"LineFeedIgnored", "a\nb\r\n", 0, "ab"},
                      CharCase{"ZeroByteIgnored", std::string("a\0b\r", 4), 0, "ab"},
                      CharCase{"OtherControlsIgnored", "a\x01\x1c" "b\r", 0, "ab"},
                      CharCase{"CursorKeysTypeNothing", "Ra\x1b[D\x1bOAzor\x1b[1~\x1b[15~\r", 0,
                               "Razor"},
                      CharCase{"LinuxConsoleAndAltKeysTypeNothing", "a\x1b[[A\x1b" "db\r", 0, "ab"},
                      CharCase{"LateCursorReportTypesNothing", "a\x1b[12;1Rb\r", 0, "ab"},
                      CharCase{"CutOffSequenceKeepsTheEnter", "ab\x1b[1\r", 0, "ab"},
                      CharCase{"StarDroppedWithFossil", "*a*\r", 1, "a"},
                      CharCase{"StarKeptWithoutFossil", "*a*\r", 0, "*a*"},
                      CharCase{"Backspace", "ab\bc\r", 0, "ac"},
                      CharCase{"BackspaceOnEmpty", "\b\bx\r", 0, "x"},
                      CharCase{"ColourCodesKeptLiterally", "~hi~ `x`\r", 0, "~hi~ `x`"}),
    [](const auto& info) { return std::string(info.param.name); });

// An Esc that nothing follows for half a second is the Esc key (which no field takes), and
// what comes after it is typed; the rest of a sequence split over the line still joins it.
TEST_F(InputTest, LoneEscEndsAfterHalfASecond) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, std::string>> arrivals;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"Left split over two packets", {{0, "a\x1b"}, {0.45, "[Db\r"}}, "ab"},
      {"Esc, then typing", {{0, "a\x1b"}, {0.55, "[Db\r"}}, "a[Db"},
      {"a sequence cut short is dropped", {{0, "a\x1b[1"}, {0.55, "5~b\r"}}, "a5~b"},
      {"each Esc has its own wait", {{0, "a\x1b"}, {0.3, "\x1b["}, {0.7, "Cb\r"}}, "ab"},
      {"Esc, typing, then a key", {{0, "a\x1b"}, {0.6, "[\x1b["}, {1.0, "Cb\r"}}, "a[b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TimedSession t;
    t.RemoteCaller();
    for (const auto& [at, bytes] : c.arrivals) t.transport.FeedAt(at, bytes);
    t.door.InputField(10, 0, 10, 0, 0, "", 11, 0, 0, 0, 1);
    EXPECT_EQ(t.cs().InputResult, c.result);
  }
}

TEST_F(InputTest, CallerKeysAreNeverSysopKeys) {
  // Up, Down, Left, Right, Home, F3, F4, F5, F7, F8, F9, F10 and Alt-X as terminals send them.
  s.cs().DropFileType = 1;
  s.transport.Feed(
      "\x1b[A\x1b[B\x1b[D\x1b[C\x1b[H\x1bOR\x1bOS\x1b[15~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1bx"
      "ok\x1b\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().InputResult, "ok");
  EXPECT_EQ(s.cs().SysopTimeAdjust, 0);
  EXPECT_EQ(s.cs().SecurityLevel, 0);
  EXPECT_EQ(s.cs().PrinterOn, 0);
  EXPECT_EQ(s.cs().PageBell, 0);
  EXPECT_EQ(s.cs().CallerAlarm, 0);
  EXPECT_EQ(s.cs().HelpLineShown, 0);
  EXPECT_EQ(s.cs().SysopFlag, "");
  EXPECT_EQ(s.cs().LocalDisplay, -1);
  EXPECT_EQ(s.console.shells, 0);
  EXPECT_EQ(s.Sent(), At(5, 1, kCyan, "") + At(5, 1, kGreen, "o") + At(5, 2, kGreen, "k") + "\r\n")
      << "nothing but the echo of the two letters";
}

TEST_F(InputTest, CallerCursorKeyIsAKeyPressForTheTimeout) {
  s.cs().KeyboardTimeout = 240;
  s.transport.FeedAt(200, "\x1b[A");
  s.transport.FeedAt(400, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().InputResult, "");
  EXPECT_EQ(s.cs().LastKey, 13);
}

TEST_F(InputTest, BackspaceErasesOnBothScreens) {
  s.transport.Feed("ab\b");
  s.transport.FeedAt(1, "\r");
  ReadLine(0, 1);
  EXPECT_EQ(s.cs().InputResult, "a");
  std::string sent = s.Sent();
  EXPECT_NE(sent.find(At(5, 2, kGreen, "b") + "\b \b"), std::string::npos);
  EXPECT_EQ(s.local().RowText(5).substr(0, 2), "a ");
}

TEST_F(InputTest, ColourCodeCharactersAreEchoedAsTyped) {
  s.transport.Feed("~\r");
  ReadLine(0, 1);
  EXPECT_NE(s.Sent().find(At(5, 1, kGreen, "~")), std::string::npos);
  EXPECT_EQ(s.cs().SuppressCodes, 0);
}

// 13 words of 6 characters fill columns 1-78; the 79th character starts a word that wraps.
const std::string kLine78 = [] {
  std::string t;
  for (int i = 0; i < 13; ++i) t += "hello ";
  return t;
}();

TEST_F(InputTest, WordWrapMovesTheUnfinishedWordToTheNextLine) {
  s.transport.Feed(kLine78 + "world\r");
  ReadLine(0, 1);
  EXPECT_EQ(s.cs().InputResult, kLine78 + "world");
  std::string sent = s.Sent();
  // "w" reaches column 79, is blanked there, and shows again at the start of row 6.
  std::string wrap = At(5, 79, kGreen, "w") + At(5, 79, kGreen, " ") + "\r\n" +
                     At(6, 1, kGreen, "w") + At(6, 2, kGreen, "o");
  EXPECT_NE(sent.find(wrap), std::string::npos) << sent;
  EXPECT_EQ(s.local().RowText(5), kLine78 + "  ");
  EXPECT_EQ(s.local().RowText(6).substr(0, 6), "world ");
}

TEST_F(InputTest, BackspaceAtTheStartOfAWrappedLineGoesBackIntoThePreviousOne) {
  s.transport.Feed(kLine78 + "w\b\bX\r");
  ReadLine(0, 1);
  EXPECT_EQ(s.cs().InputResult, kLine78.substr(0, 77) + "X");
  std::string sent = s.Sent();
  // After "w" is erased the cursor goes back behind the blank at column 78 ...
  EXPECT_NE(sent.find("\b \b" + At(5, 79, "[0;30;", "") + "\b \b" + At(5, 78, kGreen, "X")),
            std::string::npos)
      << sent;
  EXPECT_EQ(s.local().RowText(5).substr(72, 8), "helloX  ");
}

TEST_F(InputTest, BackspaceIntoTheFirstLineCountsThePromptWidth) {
  s.transport.Feed(std::string(60, 'a') + " bbbbbbb" + "\b\b\b\b\b\b\b\b" + "\r");
  s.door.InputField(0, 0, 10, 0, 1, "Say: ", 11, 0, 0, 10, 1);
  // Typing started at column 15; the 61 characters of the first line end at column 75.
  EXPECT_EQ(s.cs().InputResult, std::string(60, 'a'));
  EXPECT_NE(s.Sent().find(At(5, 76, "[0;30;", "")), std::string::npos);
}

TEST_F(InputTest, TimeLimitReturnsMinusOneEvenWhileTheCallerTypes) {
  s.transport.seconds_per_char = 1;
  s.transport.Feed(std::string(60, 'k'));
  ReadLine(0, 1, 30);
  EXPECT_EQ(s.cs().InputResult, "-1");
  EXPECT_EQ(s.h.clock.Monotonic(), 31);
  EXPECT_EQ(s.Sent().find("\r\n"), std::string::npos);  // no line end
}

TEST_F(InputTest, TimeLimitCountsAcrossMidnight) {
  TimedSession late(DateTime{2026, 12, 12, 23, 59, 50});
  late.RemoteCaller();
  late.door.InputField(0, 30, 10, 0, 1, "", 11, 0, 0, 0, 1);
  EXPECT_EQ(late.cs().InputResult, "-1");
  EXPECT_EQ(late.h.clock.Monotonic(), 31);
}

struct TimeoutCase {
  int16_t timeout;
  std::string shown;
  int16_t after;
};

class KeyboardTimeout : public InputTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(KeyboardTimeout, EndsTheCallWithItsMessage) {
  s.cs().KeyboardTimeout = GetParam().timeout;
  EXPECT_EQ(Ends([&] { ReadLine(10, 0); }), 0);
  std::string text = "Keyboard timeout after " + GetParam().shown + " minutes . . .";
  int col = (80 - static_cast<int>(text.size())) / 2;
  EXPECT_NE(s.Sent().find(At(7, col, "[1;31;", text) + "\x07"), std::string::npos) << s.Sent();
  EXPECT_EQ(s.cs().KeyboardTimeout, GetParam().after);
  // The message went out one second past the timeout; 3 seconds' pause, then the goodbye.
  EXPECT_EQ(s.h.clock.Monotonic(), GetParam().after + 1 + 3);
}

INSTANTIATE_TEST_SUITE_P(Input, KeyboardTimeout,
                         ::testing::Values(TimeoutCase{240, "4.0", 240},
                                           TimeoutCase{30, "5.0", 300},
                                           TimeoutCase{270, "4.50", 270},
                                           TimeoutCase{245, "4.08", 245}));

TEST_F(InputTest, KeyboardTimeoutLeavesTheTimeLeftCurrentForTheDropFile) {
  s.cs().TimeLeftAtEntry = 60;
  s.cs().KeyboardTimeout = 240;
  EXPECT_EQ(Ends([&] { ReadLine(10, 0); }), 0);
  // 4 minutes and 4 seconds in the door: the drop file must not give those minutes back.
  EXPECT_EQ(s.cs().TimeLeft, 56);
}

TEST_F(InputTest, KeyboardTimeoutFiresAtItsSecondAndNotBefore) {
  s.cs().KeyboardTimeout = 240;
  s.transport.FeedAt(200, "a");  // a key resets the idle count
  EXPECT_EQ(Ends([&] { ReadLine(10, 0); }), 0);
  std::string sent = s.Sent();
  size_t message = sent.find("Keyboard timeout");
  ASSERT_NE(message, std::string::npos);
  // Idle from second 200: the message comes at 441, then 3 seconds' pause.
  EXPECT_EQ(s.h.clock.Monotonic(), 441 + 3);
}

TEST_F(InputTest, IdlingOverMidnightStillTimesOut) {
  TimedSession late(DateTime{2026, 12, 12, 23, 58, 0});
  late.RemoteCaller();
  late.cs().KeyboardTimeout = 240;
  EXPECT_EQ(Ends([&] { late.door.InputField(10, 0, 10, 0, 0, "", 11, 0, 0, 0, 1); }), 0);
  EXPECT_NE(late.Sent().find("Keyboard timeout after 4.0 minutes"), std::string::npos);
}

TEST_F(InputTest, TimeRunningOutEndsTheCallAtTheNextStatusRefresh) {
  s.cs().TimeLeftAtEntry = 3;
  s.door.RefreshStatusLine();
  s.cs().KeyboardTimeout = 600;
  EXPECT_EQ(Ends([&] { ReadLine(10, 0); }), 0);
  std::string text = "Sorry, but your time has expired!";
  EXPECT_NE(s.Sent().find(At(6, (80 - 33) / 2, "[1;31;", text) + "\x07"), std::string::npos);
  // 14:02:00 is the first refresh that finds less than 2 minutes left; the next pass's
  // check ends the call.
  EXPECT_EQ(s.h.clock.Monotonic(), 121);
}

TEST_F(InputTest, StatusLineIsRefreshedEveryThirtySeconds) {
  s.transport.FeedAt(95, "\r");
  ReadLine(10, 0);
  // 14:00:00 (entry), 14:00:30, 14:01:00 and 14:01:30; the clock on row 25 says so.
  EXPECT_EQ(s.local().RowText(25).substr(74, 5), "14:01");
  EXPECT_EQ(s.cs().MinutesOn, 1);
}

TEST_F(InputTest, UpKeyGivesFiveMinutesOnTheStatusLineAtOnce) {
  EXPECT_EQ(s.local().RowText(25).substr(70, 3), " 60");
  s.console.PushKey(kKeyUp);
  s.transport.FeedAt(1, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().SysopTimeAdjust, -5);
  EXPECT_EQ(s.local().RowText(25).substr(70, 3), " 65");
}

struct SysopKeyCase {
  const char* name;
  int key;
  int16_t CallerState::*field;
  int16_t before, after;
};

class SysopKeys : public InputTest, public ::testing::WithParamInterface<SysopKeyCase> {};

TEST_P(SysopKeys, ChangeTheirField) {
  const SysopKeyCase& c = GetParam();
  s.cs().*c.field = c.before;
  s.console.PushKey(c.key);
  s.transport.FeedAt(1, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().*c.field, c.after);
  EXPECT_EQ(s.cs().InputResult, "");
}

INSTANTIATE_TEST_SUITE_P(
    Input, SysopKeys,
    ::testing::Values(SysopKeyCase{"Down", kKeyDown, &CallerState::SysopTimeAdjust, 0, 5},
                      SysopKeyCase{"F3On", kKeyF3, &CallerState::PrinterOn, 0, -1},
                      SysopKeyCase{"F3Off", kKeyF3, &CallerState::PrinterOn, -1, 0},
                      SysopKeyCase{"F4", kKeyF4, &CallerState::PageBell, 1, -1},
                      SysopKeyCase{"F7", kKeyF7, &CallerState::CallerAlarm, -1, 0},
                      SysopKeyCase{"EscOutsideChat", kKeyEsc, &CallerState::ChatActive, 0, 0},
                      SysopKeyCase{"F1DoesNothing", kKeyF1, &CallerState::SysopTimeAdjust, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, LevelKeysAndTheLegend) {
  s.cs().SecurityLevel = 10;
  s.console.PushKey(kKeyRight);
  s.console.PushKey(kKeyRight);
  s.console.PushKey(kKeyLeft);
  s.console.PushKey(kKeyF3);
  s.transport.FeedAt(1, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().SecurityLevel, 11);
  // F3 shows the key legend with the new printer setting.
  EXPECT_EQ(s.cs().HelpLineShown, 1);
  EXPECT_NE(s.local().RowText(25).find("F3=Print[Y]"), std::string::npos);
}

TEST_F(InputTest, SysopFlagKeysOnlyForPcboardFiles) {
  s.console.PushKey(kKeyAltX);
  s.transport.FeedAt(1, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().SysopFlag, "");

  s.cs().DropFileType = 1;
  s.console.PushKey(kKeyAltX);
  s.console.PushKey(kKeyAltN);
  s.transport.FeedAt(2, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().SysopFlag, "N");
  s.console.PushKey(kKeyAltN);
  s.transport.FeedAt(3, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().SysopFlag, " ");
}

TEST_F(InputTest, LocalKeysTypeToo) {
  s.console.PushText("hi");
  s.console.PushKey(13);
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().InputResult, "hi");
  EXPECT_NE(s.Sent().find(At(5, 2, kGreen, "i")), std::string::npos);
}

TEST_F(InputTest, SysopKeysEditAFieldExactlyAsTheCallersDo) {
  // The caller types a, b, c, Backspace, d, Enter ...
  s.transport.Feed("abc\x08" "d\r");
  ReadLine(10, 0);
  ASSERT_EQ(s.cs().InputResult, "abd");

  // ... and the sysop types the same on the local keyboard: the caller sees the same bytes.
  TimedSession local;
  local.RemoteCaller();
  local.cs().CursorRow = 5;
  local.cs().CursorCol = 1;
  local.ClearSent();
  local.console.PushText("abc");
  local.console.PushKey(8);
  local.console.PushText("d");
  local.console.PushKey(13);
  local.door.InputField(10, 0, 10, 0, 0, "", 11, 0, 0, 0, 1);
  EXPECT_EQ(local.cs().InputResult, "abd");
  EXPECT_EQ(local.Sent(), s.Sent());
  EXPECT_EQ(local.local().RowText(5), s.local().RowText(5));
  EXPECT_EQ(local.cs().CursorRow, 6);
}

TEST_F(InputTest, F9TurnsTheLocalDisplayOffAndOnAgain) {
  s.console.PushKey(kKeyF9);
  s.transport.FeedAt(1, "ab");
  s.console.KeyAt(2, kKeyF9);
  s.transport.FeedAt(3, "c\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().InputResult, "abc");
  EXPECT_EQ(s.cs().LocalDisplay, -1);
  // While it was off the sysop's screen stayed blank; the caller got every echo.
  EXPECT_EQ(s.local().RowText(5), "  c" + std::string(77, ' '));
  EXPECT_NE(s.Sent().find(At(5, 2, kGreen, "b")), std::string::npos);
  EXPECT_EQ(s.local().At(24, 1).attr, 0x4E);  // the node number in yellow on red again
  EXPECT_EQ(s.local().window_bottom(), 23);
}

TEST_F(InputTest, F9OffLeavesAClearedScreenWithoutStatusLine) {
  s.console.PushKey(kKeyF9);
  s.transport.FeedAt(1, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.cs().LocalDisplay, 0);
  EXPECT_EQ(s.local().RowText(24), std::string(80, ' '));
  EXPECT_FALSE(s.local().cursor_visible());
}

TEST_F(InputTest, CarrierLossEndsTheCall) {
  s.transport.Feed("ab");
  s.transport.drop_when_empty = true;
  s.cs().DoorOpen = 1;
  EXPECT_EQ(Ends([&] { ReadLine(10, 0); }), 0);
  EXPECT_NE(s.Sent().find(At(5, 2, kGreen, "b")), std::string::npos);
  EXPECT_EQ(s.Sent().find("Thank you"), std::string::npos);  // no goodbye to a lost caller
}

// A caller lost before the door is open leaves a local run; an Esc the caller sent last must
// not keep that run's field spinning without a wait (the keyboard timeout still ends it).
TEST_F(InputTest, AHalfReadSequenceFromALostCallerDoesNotSpinTheLocalField) {
  s.transport.Feed("\x1bOA\x1b[B\x1b");
  s.transport.drop_when_empty = true;
  s.cs().DoorOpen = 0;
  Ends([&] { ReadLine(1, 0); });
  EXPECT_EQ(s.cs().LocalMode, 1);
  EXPECT_GE(s.h.clock.Monotonic(), 240.0);  // the clock moved on to the keyboard timeout
}

TEST_F(InputTest, IdlePortResetOnlyReopensASerialLine) {
  s.cs().KeyboardTimeout = 600;
  s.transport.FeedAt(120, "\r");
  ReadLine(10, 0);
  EXPECT_EQ(s.transport.closes, 0);  // a stream caller is only checked for carrier

  TimedSession serial;
  serial.RemoteCaller();
  serial.transport.serial = true;
  serial.cs().KeyboardTimeout = 600;
  serial.transport.FeedAt(120, "\r");
  serial.door.InputField(10, 0, 10, 0, 0, "", 11, 0, 0, 0, 1);
  // Idle 50, 52, 54 and 110, 112, 114: each reset closes the port and waits 2 seconds.
  EXPECT_EQ(serial.transport.closes, 6);
  EXPECT_TRUE(serial.transport.IsOpen());
  EXPECT_EQ(serial.cs().InputResult, "");
}

// A clock whose sleep ending at one moment ends a second late, as on a busy machine.
class LateClock : public FakeClock {
 public:
  using FakeClock::FakeClock;
  void Sleep(double seconds) override {
    Advance(Monotonic() + seconds == late_at ? seconds + 1 : seconds);
  }
  double late_at = -1;
};

// A serial line that notes on the clock when it was closed.
class ClockedLine : public testing::TimedTransport {
 public:
  explicit ClockedLine(Clock& clock) : TimedTransport(clock), clock_(clock) {}
  void Close() override {
    closed_at.push_back(clock_.Monotonic());
    TimedTransport::Close();
  }
  std::vector<double> closed_at;

 private:
  Clock& clock_;
};

TEST(IdlePortReset, ResetsFromTheWindowsFirstCheckToItsLastSecond) {
  struct Case {
    double late_at;  // the wake-up due at this moment comes a second late (-1: none)
    std::vector<double> closed_at;
  };
  // On time: idle seconds 50, 52 and 54. First checked on 51: 51, 53 and 55, the window's
  // last second. Each reset waits 2 seconds.
  const Case cases[] = {{-1, {50, 52, 54}}, {50, {51, 53, 55}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.late_at);
    testing::DoorHarness h;
    LateClock clock(DateTime{2026, 12, 12, 14, 0, 0});
    clock.late_at = c.late_at;
    testing::TimedConsole console(clock);
    ClockedLine line(clock);
    line.serial = true;
    Platform platform{clock, h.random, console, h.files, nullptr};
    Door door(platform);
    h.RemoteCaller();
    door.state = h.door.state;
    line.Open();
    platform.transport = &line;
    CallerState& cs = door.cs();
    cs.DoorStartMinute = cs.LogonMinute = 14 * 60;
    cs.KeyboardTimeout = 600;
    cs.DropFileType = 9;
    cs.CursorRow = 5;
    door.RefreshStatusLine();
    line.FeedAt(70, "\r");
    door.InputField(10, 0, 10, 0, 0, "", 11, 0, 0, 0, 1);
    EXPECT_EQ(line.closed_at, c.closed_at);
    EXPECT_TRUE(line.IsOpen());
  }
}

TEST_F(InputTest, KeyCodeTakesTheFirstTwoBytesLowFirst) {
  s.door.KeyCode("A");
  EXPECT_EQ(s.cs().LastKey, 65);
  s.door.KeyCode(std::string("\0H", 2));
  EXPECT_EQ(s.cs().LastKey, 0x4800);
  s.door.KeyCode("");
  EXPECT_EQ(s.cs().LastKey, 0);
}

TEST_F(InputTest, F8SendsTheCallerBackWithTheDropFileRewritten) {
  std::ifstream in(testing::SourceDir() + "/dropfiles/testdata/DOOR.SYS", std::ios::binary);
  std::string doorSys = s.h.dir.Write("DOOR.SYS", std::string(std::istreambuf_iterator<char>(in), {}));
  s.cs().DropFilePath = doorSys;
  ReadDoorSys(s.door);
  s.cs().LocalMode = 0;
  s.cs().DoorOpen = 1;
  s.door.RefreshStatusLine();  // the drop file's 30 minutes from 14:00 on
  s.console.PushKey(kKeyUp);
  s.console.PushKey(kKeyF8);
  EXPECT_EQ(Ends([&] { ReadLine(10, 0); }), 0);
  EXPECT_NE(s.Sent().find("Thank you for using"), std::string::npos);
  std::string rewritten = s.h.dir.Read("DOOR.SYS");
  // Line 19 holds the minutes left: 30 and the 5 the sysop gave.
  size_t pos = 0;
  for (int line = 1; line < 19; ++line) pos = rewritten.find("\r\n", pos) + 2;
  EXPECT_EQ(rewritten.substr(pos, rewritten.find("\r\n", pos) - pos), "35");
}

}  // namespace
}  // namespace ak
