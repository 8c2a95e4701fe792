// The tools' process in UTF-8: what the console's writer holds back of
// text cut in the middle of a character, for the rest to follow.
#include <gtest/gtest.h>

#include <string>

#include "tools/common/tool_process.h"

namespace {

TEST(ToolProcess, AConsoleWriteEndsOnWholeCharacters) {
  const std::string greek = "\xCE\xBA", chinese = "\xE5\x8A\xA8", emoji = "\xF0\x9F\x8E\x9E";
  struct Case {
    const char* what;
    std::string text;
    size_t whole;
  } cases[] = {
      {"nothing", "", 0},
      {"ASCII", "a.gif", 5},
      {"two bytes whole", "a" + greek, 3},
      {"two bytes cut", "a" + greek.substr(0, 1), 1},
      {"three bytes whole", chinese, 3},
      {"three bytes, one left", chinese.substr(0, 1), 0},
      {"three bytes, two left", "x" + chinese.substr(0, 2), 1},
      {"four bytes whole", emoji + "\n", 5},
      {"four bytes, three left", "ab" + emoji.substr(0, 3), 2},
      {"stray continuation bytes pass", "\x80\x80\x80", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeUtf8Prefix(c.text.data(), c.text.size()), c.whole) << c.what;
}

TEST(ToolProcess, ArgumentsPassAsGivenNatively) {
  char program[] = "gifinfo", name[] = "\xCE\xBA\xCF\x8D\xCE\xBA\xCE\xBB\xCE\xBF\xCF\x82.gif";
  char* argv[] = {program, name, nullptr};
  ToolProcess process(2, argv);
  ASSERT_EQ(process.Count(), 2);
  EXPECT_EQ(std::string(process.Values()[1]), name);
  EXPECT_EQ(process.Values()[2], nullptr);
}

}  // namespace
