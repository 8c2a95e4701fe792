// Every input a fuzzer ever failed on (and the host fuzzer's seeds), played
// again through the fuzz target's own harness, so that a find in painting,
// ticking or a host sequence stays covered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/browser_harness.h"
#include "tests/fuzz/host_harness.h"
#include "tests/fuzz/load_harness.h"
#include "tests/fuzz/prep_harness.h"

namespace {

// Under the sanitizers, a fault ends the test process with a report; the
// host harness aborts on a window left behind.
void ReplayEach(const std::string& dir, void (*harness)(const uint8_t*, size_t)) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() != ".md" && entry.path().extension() != ".rgba" &&
        entry.path().extension() != ".py")
      files.push_back(entry.path());
  ASSERT_FALSE(files.empty()) << "no inputs in " << dir;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    harness(bytes.data(), bytes.size());
  }
}

}  // namespace

TEST(FuzzRegressions, EveryKeptLoaderFindPlaysThroughTheHarness) {
  ReplayEach(GIFSTAGE_REGRESSIONS_DIR, PlayFuzzInput);
}

TEST(FuzzRegressions, EveryKeptHostSequencePlaysThroughTheHarness) {
  ReplayEach(GIFSTAGE_HOST_REGRESSIONS_DIR, PlayHostSequence);
}

// The tools' path: the kept finds, and the browser fixtures it starts from.
TEST(FuzzRegressions, EveryKeptPrepInputPlaysThroughTheHarness) {
  ReplayEach(GIFSTAGE_PREP_REGRESSIONS_DIR, PlayPrepInput);
  ReplayEach(GIFSTAGE_BROWSER_FIXTURES, PlayPrepInput);
}

// The browser family's control: the kept finds, and the browser fixtures.
TEST(FuzzRegressions, EveryKeptBrowserInputPlaysThroughTheHarness) {
  ReplayEach(GIFSTAGE_BROWSER_REGRESSIONS_DIR, PlayBrowserInput);
  ReplayEach(GIFSTAGE_BROWSER_FIXTURES, PlayBrowserInput);
}
