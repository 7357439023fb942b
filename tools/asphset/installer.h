// The installer: one screen of nine questions whose answers become the nine lines of the
// game's configuration file.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/line_input.h"

namespace ak {

inline constexpr std::string_view kConfigFileName = "asphalt.cfg";
// Where `make install` put the sysop's guide, which the closing line names.
extern const std::string_view kSysopGuidePath;

// Asks the questions on `out`, reading answers from `input`, then replaces the configuration
// file in `files`' directory and thanks the sysop. Returns the exit status: 0, or 1 when the
// input ended before the last answer (nothing written) or the file could not be written;
// the reason then goes to `err`.
int RunInstaller(FieldInput& input, std::ostream& out, std::ostream& err, const Files& files);

// The file's contents for nine answers (empty limits already replaced by their defaults).
std::string ConfigFileText(const std::array<std::string, 9>& answers);

}  // namespace ak
