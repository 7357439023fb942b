#include "tools/asphset/installer.h"

#include <optional>

#include "platform/errors.h"
#include "platform/number.h"

#ifndef AK_SYSOP_GUIDE
#define AK_SYSOP_GUIDE "/usr/local/share/doc/asphalt/sysop.md"
#endif

namespace ak {

const std::string_view kSysopGuidePath = AK_SYSOP_GUIDE;

namespace {

constexpr int kPromptColour = 9;   // light blue
constexpr int kAnswerColour = 11;  // light cyan

struct Question {
  int prompt_row;  // the answer goes on the row below
  std::string_view prompt;
  std::string_view default_answer;  // written in place of an empty answer
};

// The limit questions end in a bracket far to the right, as the screen has always shown them.
const std::string kPunkPrompt = "Enter Number of Punk Fights Per Day(" + std::string(38, ' ') + ")";
const std::string kRobberyPrompt = "Enter Number of Robberies Per Day(" + std::string(37, ' ') + ")";
const std::string kBossPrompt = "Enter Number of Boss Visits Per Day(" + std::string(37, ' ') + ")";
const std::string kBlackjackPrompt =
    "Enter Number of Blackjack Hands Per Day(" + std::string(37, ' ') + ")";
const std::string kVinnyPrompt =
    "Enter Number of Talks with Vinny Per Day(" + std::string(37, ' ') + ")";

const std::array<Question, 9> kQuestions = {{
    {3, "Enter FULL Path to your Door.sys File..including \\door.sys after it", ""},
    {5, "Enter BBS Name", ""},
    {7, "Enter Sysop's First Name", ""},
    {9, "Enter Sysop's Last Name", ""},
    {11, kPunkPrompt, "20"},
    {13, kRobberyPrompt, "3"},
    {15, kBossPrompt, "3"},
    {17, kBlackjackPrompt, "3"},
    {19, kVinnyPrompt, "3"},
}};

constexpr int kThanksRow = 21;

// The game counts each limit in a 16-bit field, so a limit is asked again until it is one.
std::optional<std::string> CheckLimit(const std::string& answer) {
  if (answer.empty() || WholeCount(answer)) return std::nullopt;
  return "Enter a whole number from 0 to 32767, or nothing for the default";
}

void Put(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Text at column 1 of `row`, clearing what a "Redo from start" may have left there.
void PutRow(std::ostream& out, int row, std::string_view text) {
  Put(out, AnsiCursorTo(row, 1));
  Put(out, text);
  Put(out, kAnsiClearToLineEnd);
}

}  // namespace

std::string ConfigFileText(const std::array<std::string, 9>& answers) {
  std::string text;
  for (const std::string& a : answers) text += a + "\r\n";
  return text;
}

int RunInstaller(FieldInput& input, std::ostream& out, std::ostream& err, const Files& files) {
  Put(out, AnsiClearScreen());
  Put(out, AnsiColor(kPromptColour));
  PutRow(out, 1, "Asphalt Kings Install Program:");

  std::array<std::string, 9> answers;
  for (size_t i = 0; i < kQuestions.size(); ++i) {
    const Question& q = kQuestions[i];
    const int answer_row = q.prompt_row + 1;
    Put(out, AnsiColor(kPromptColour));
    PutRow(out, q.prompt_row, q.prompt);
    const bool limit = !q.default_answer.empty();
    std::optional<std::string> answer = input.ReadField(
        [&] {
          Put(out, AnsiColor(kAnswerColour));
          PutRow(out, answer_row, ":");
        },
        limit ? FieldInput::Check(CheckLimit) : nullptr);
    if (!answer) {
      Put(out, kAnsiReset);
      Put(out, "\r\n");
      out.flush();
      err << "asphset: the input ended before the last question was answered; "
          << kConfigFileName << " was not written\n";
      return 1;
    }
    if (answer->empty() && !q.default_answer.empty()) {
      *answer = q.default_answer;
      Put(out, AnsiCursorTo(answer_row, 2));
      Put(out, *answer);
    }
    answers[i] = *answer;
  }

  try {
    files.ReplaceWhole(std::string(kConfigFileName), ConfigFileText(answers));
  } catch (const RuntimeError& e) {
    Put(out, kAnsiReset);
    Put(out, "\r\n");
    out.flush();
    err << "asphset: cannot write " << e.what() << "\n";  // names the file and the reason
    return 1;
  }

  Put(out, AnsiColor(kPromptColour));
  PutRow(out, kThanksRow, "Thank you!  Information has been saved to asphalt.cfg!");
  PutRow(out, kThanksRow + 1, "Be sure to read " + std::string(kSysopGuidePath) + " for instructions!");
  Put(out, kAnsiReset);
  Put(out, "\r\n");
  out.flush();
  return 0;
}

}  // namespace ak
