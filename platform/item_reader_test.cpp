#include "platform/item_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"

namespace ak {
namespace {

std::vector<std::string> AllItems(std::string_view text) {
  ItemReader r(text);
  std::vector<std::string> out;
  while (!r.AtEnd()) out.push_back(r.Read());
  return out;
}

TEST(ItemReaderTest, SplitsAtCommasAndLineEnds) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"1,Switchblade,350,150,30\r\n2,Chain,900,400,70\r\n",
       {"1", "Switchblade", "350", "150", "30", "2", "Chain", "900", "400", "70"}},
      // Blanks and empty lines before an item are skipped; blanks after it are dropped.
      {"  1 ,  Tony  \r\n\r\n\r\n 2,Sal", {"1", "Tony", "2", "Sal"}},
      // A quoted item may hold commas; what follows its closing quote is skipped.
      {"\"Joe's Deli, Bait & Tackle\" junk,7\r\n", {"Joe's Deli, Bait & Tackle", "7"}},
      {"\"  padded  \"\r\n\"x\"", {"  padded  ", "x"}},
      // An empty item between two commas.
      {"a,,b", {"a", "", "b"}},
      // Lone LF and lone CR line ends.
      {"1,One\n2,Two\r3,Three", {"1", "One", "2", "Two", "3", "Three"}},
      // A quote left open ends with its line.
      {"\"open\r\n5,x", {"open", "5", "x"}},
      // Ctrl-Z ends the data.
      {"1,a\r\n\x1a" "2,b", {"1", "a"}},
      {"", {}},
      {" \r\n \r\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AllItems(c.text), c.items) << "text: " << c.text;
  }
}

TEST(ItemReaderTest, ReadingPastTheEndIsInputPastEnd) {
  ItemReader r("only\r\n\r\n");
  EXPECT_EQ(r.Read(), "only");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.Next(), std::nullopt);
  try {
    r.Read();
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrInputPastEnd);
  }
}

}  // namespace
}  // namespace ak
