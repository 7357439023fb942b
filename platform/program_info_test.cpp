/*
 * Checks that the switches are recognised only as whole, exactly cased arguments, and checks the
 * version line's format.
 */
#include "platform/program_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace ak {
namespace {

InfoRequest Find(std::vector<const char*> args) {
  // Puts a program name at argv[0], which FindInfoRequest skips.
  args.insert(args.begin(), "prog");
  return FindInfoRequest(static_cast<int>(args.size()), args.data());
}

TEST(ProgramInfoTest, HelpAndVersionAreFoundOnlyAsWholeArguments) {
  EXPECT_EQ(Find({}), InfoRequest::kNone);
  EXPECT_EQ(Find({"--help"}), InfoRequest::kHelp);
  EXPECT_EQ(Find({"-h"}), InfoRequest::kHelp);
  EXPECT_EQ(Find({"--version"}), InfoRequest::kVersion);
  EXPECT_EQ(Find({"-V"}), InfoRequest::kVersion);
  // The other arguments are passed over, and -V wins because it comes before --help.
  EXPECT_EQ(Find({"/bbs/node1/door.sys", "/STDIO", "-V", "--help"}), InfoRequest::kVersion);
  for (const char* other : {"-H", "-v", "--HELP", "/h", "/?", "--helpme", "/srv/-h", "LOCAL"}) {
    EXPECT_EQ(Find({other}), InfoRequest::kNone) << other;
  }
  EXPECT_EQ(VersionText("asphset"), "asphset (Asphalt Kings) 1.2\n");
}

}  // namespace
}  // namespace ak
