#include "tools/asphwipe/reset_tool.h"

#include <optional>
#include <string>

#include "platform/errors.h"

namespace ak {
namespace {

constexpr int kQuestionColour = 11;  // light cyan
constexpr int kWorkColour = 15;      // white
constexpr int kNotColour = 12;       // light red

void Put(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A message after two empty lines.
void PutMessage(std::ostream& out, std::string_view text) {
  Put(out, "\r\n\r\n");
  Put(out, text);
  Put(out, "\r\n");
  out.flush();
}

// Every spelling of the name goes: a sysop who unpacked in upper case and a game that wrote
// mixed case may have left two.
void DeleteAllSpellings(const Files& files, std::string_view name) {
  for (const std::string& match : files.AllCaseMatches(std::string(name))) files.Remove(match);
}

}  // namespace

int ResetTool(FieldInput& input, std::ostream& out, std::ostream& err, const Files& files) {
  Put(out, AnsiClearScreen());
  Put(out, AnsiColor(kQuestionColour));
  std::optional<std::string> answer = input.ReadField(
      [&] { Put(out, "Are you sure you want to RESET Asphalt Kings? [Y/N]"); });
  if (!answer) {
    Put(out, kAnsiReset);
    Put(out, "\r\n");
    out.flush();
    err << "asphwipe: the input ended without an answer; nothing was deleted\n";
    return 1;
  }

  if (*answer != "Y" && *answer != "y") {
    Put(out, AnsiColor(kNotColour));
    PutMessage(out, "Asphalt Kings has NOT been RESET!");
    Put(out, kAnsiReset);
    out.flush();
    return 0;
  }

  // Deleting only what exists does what creating each file before deleting it was for: the
  // same messages and no file left behind, whether or not the files were there.
  try {
    Put(out, AnsiColor(kWorkColour));
    PutMessage(out, "Deleting Player Information...");
    DeleteAllSpellings(files, kResetFiles[0]);
    PutMessage(out, "Deleting High Score Information & Bulletins...");
    for (size_t i = 1; i < kResetFiles.size(); ++i) DeleteAllSpellings(files, kResetFiles[i]);
  } catch (const RuntimeError& e) {
    // The detail names the file and the reason.
    Put(out, kAnsiReset);
    out.flush();
    err << "asphwipe: cannot delete " << e.what() << "\n";
    return 1;
  }
  Put(out, AnsiColor(kQuestionColour));
  PutMessage(out, "Thank you!  Asphalt Kings has now been RESET!");
  Put(out, kAnsiReset);
  out.flush();
  return 0;
}

}  // namespace ak
