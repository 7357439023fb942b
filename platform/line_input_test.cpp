#include "platform/line_input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ak {
namespace {

TEST(ParseFieldTest, TrimsUnquotesAndRefuses) {
  struct Case {
    std::string line;
    std::optional<std::string> answer;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {" 5 ", "5"},
      {"\t Joe's  BBS \t", "Joe's  BBS"},
      {"C:\\BBS\\DOOR.SYS", "C:\\BBS\\DOOR.SYS"},
      {"\"  The Pit, West  \"", "  The Pit, West  "},  // quotes keep blanks and commas
      {"  \"quoted\"  ", "quoted"},
      {"\"\"", ""},
      {"\"open to the end, ok", "open to the end, ok"},
      {"a \"quote\" inside", "a \"quote\" inside"},  // only a leading quote quotes
      {"The Pit, West", std::nullopt},
      {",", std::nullopt},
      {"a \"b,c\"", std::nullopt},   // the comma is outside the answer's quotes
      {"\"a\" b", std::nullopt},     // text after the closing quote
      {"\"a\",b", std::nullopt},
      {"bad\rcr", std::nullopt},     // would split the line in a CR LF file
      {std::string("nul\0x", 5), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseField(c.line), c.answer) << "line: " << c.line;
  }
}

struct Reading {
  std::vector<std::optional<std::string>> answers;
  std::string screen;
};

// Reads `fields` fields, the prompt being "?".
Reading ReadFields(const std::string& input, FieldInput::Mode mode, int fields) {
  std::istringstream in(input);
  std::ostringstream out;
  FieldInput f(in, out, mode);
  Reading r;
  for (int i = 0; i < fields; ++i) r.answers.push_back(f.ReadField([&] { out << "?"; }));
  r.screen = out.str();
  return r;
}

TEST(FieldInputTest, StreamEchoesEachLineAndAsksAgainAfterARefusal) {
  Reading r = ReadFields("one, two\r\n \"one, two\" \nlast", FieldInput::Mode::kStream, 2);
  EXPECT_EQ(r.answers[0], "one, two");
  EXPECT_EQ(r.answers[1], "last");  // a last line without its end still counts
  EXPECT_EQ(r.screen, "?one, two\r\nRedo from start\r\n? \"one, two\" \r\n?last\r\n");
}

TEST(FieldInputTest, EndOfInputBeforeALine) {
  Reading r = ReadFields("x\n", FieldInput::Mode::kStream, 3);
  EXPECT_EQ(r.answers[0], "x");
  EXPECT_EQ(r.answers[1], std::nullopt);
  EXPECT_EQ(r.answers[2], std::nullopt);
  // An empty line is an answer, not the end.
  EXPECT_EQ(ReadFields("\n", FieldInput::Mode::kStream, 1).answers[0], "");
  // Input that keeps being refused ends too.
  EXPECT_EQ(ReadFields("a,b\nc,d\n", FieldInput::Mode::kStream, 1).answers[0], std::nullopt);
}

TEST(FieldInputTest, TerminalEditsAndEchoesKeyByKey) {
  struct Case {
    std::string keys;
    std::optional<std::string> answer;
    std::string screen;
  } cases[] = {
      {"abc\r", "abc", "?abc\r\n"},
      {"ab\x7f" "c\r", "ac", "?ab\b \bc\r\n"},     // Delete, as most terminals send it
      {"ab\b\b\bx\n", "x", "?ab\b \b\b \bx\r\n"},   // Backspace; nothing to erase is ignored
      {"ab\x15z\r", "z", "?ab\b \b\b \bz\r\n"},         // Ctrl-U erases the line
      {"\xc3\xa9\x7f" "e\r", "e", "?\xc3\xa9\b \be\r\n"},  // a UTF-8 letter is one column
      {"a\x1b[Db\x1bOAc\r", "abc", "?abc\r\n"},           // arrow keys are ignored
      {"a\x01\tb\r", "a b", "?a b\r\n"},                    // stray control keys too
      {"\x04", std::nullopt, "?"},                          // Ctrl-D on an empty line
      {"a\x04\r", "a", "?a\r\n"},
      {"x,y\r5\r", "5", "?x,y\r\nRedo from start\r\n?5\r\n"},
  };
  for (const Case& c : cases) {
    Reading r = ReadFields(c.keys, FieldInput::Mode::kTerminal, 1);
    EXPECT_EQ(r.answers[0], c.answer) << "keys: " << c.keys;
    EXPECT_EQ(r.screen, c.screen) << "keys: " << c.keys;
  }
}

TEST(FieldInputTest, LongLinesAreCut) {
  std::string keys(300, 'x');
  Reading r = ReadFields(keys + "\r", FieldInput::Mode::kTerminal, 1);
  EXPECT_EQ(r.answers[0], std::string(FieldInput::kMaxLine, 'x'));
  EXPECT_EQ(r.screen, "?" + std::string(FieldInput::kMaxLine, 'x') + "\r\n");
}

TEST(AnsiTextTest, ColoursAndPositions) {
  EXPECT_EQ(AnsiColor(9), "\x1b[0;1;34m");
  EXPECT_EQ(AnsiColor(11), "\x1b[0;1;36m");
  EXPECT_EQ(AnsiColor(12), "\x1b[0;1;31m");
  EXPECT_EQ(AnsiColor(15), "\x1b[0;1;37m");
  EXPECT_EQ(AnsiColor(6), "\x1b[0;33m");
  EXPECT_EQ(AnsiCursorTo(12, 2), "\x1b[12;2H");
  EXPECT_EQ(AnsiClearScreen(), "\x1b[0m\x1b[2J\x1b[H");
}

}  // namespace
}  // namespace ak
