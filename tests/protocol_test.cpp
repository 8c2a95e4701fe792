// The library's one-load rule as both families take it from host/protocol.h:
// while a load of either runs, a display of either is refused with the
// kind ELoadRunning and the host's message, and a load that ends, however
// it ends, leaves no refusal behind and no family's record of it.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/protocol.h"

namespace {

// Stand-ins for the two families' forms: the rule knows neither.
struct ClassicForm {};
struct BrowserForm {};

// What RefuseWhileLoading raised: its kind and message, none for nothing.
std::optional<std::pair<ErrorKind, std::string>> Refusal() {
  try {
    RefuseWhileLoading();
  } catch (const Exception& e) {
    return std::make_pair(e.Kind(), e.Message());
  }
  return std::nullopt;
}

TEST(OneLoad, ALoadOfEitherFamilyRefusesEveryDisplayUntilItEnds) {
  ClassicForm classic;
  BrowserForm browser;
  ClassicForm* classic_loading = nullptr;
  BrowserForm* browser_loading = nullptr;
  const auto refused = std::make_pair(ErrorKind::LoadRunning, std::string("Another animated Gif is still loading"));
  EXPECT_EQ(Refusal(), std::nullopt) << "no load runs when the library loads";
  {
    TLoadingMark<ClassicForm> loading(classic_loading, classic);
    EXPECT_EQ(classic_loading, &classic);
    EXPECT_EQ(browser_loading, nullptr) << "the other family's record stays its own";
    EXPECT_EQ(Refusal(), refused);
  }
  EXPECT_EQ(classic_loading, nullptr);
  EXPECT_EQ(Refusal(), std::nullopt);
  {
    TLoadingMark<BrowserForm> loading(browser_loading, browser);
    EXPECT_EQ(browser_loading, &browser);
    EXPECT_EQ(classic_loading, nullptr);
    EXPECT_EQ(Refusal(), refused);
  }
  EXPECT_EQ(browser_loading, nullptr);
  EXPECT_EQ(Refusal(), std::nullopt);
}

TEST(OneLoad, ALoadThatFailsLeavesNoRefusalBehind) {
  BrowserForm form;
  BrowserForm* loading_form = nullptr;
  try {
    TLoadingMark<BrowserForm> loading(loading_form, form);
    throw std::runtime_error("the load failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(loading_form, nullptr);
  EXPECT_EQ(Refusal(), std::nullopt) << "a failed load must not refuse every display after it";
}

}  // namespace
