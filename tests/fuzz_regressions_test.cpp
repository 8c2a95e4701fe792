// Every input the fuzzer ever failed on, played again through the fuzz
// target's own harness, so that a find in painting or ticking stays covered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/load_harness.h"

TEST(FuzzRegressions, EveryKeptFindPlaysThroughTheHarness) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(GIFSTAGE_REGRESSIONS_DIR))
    if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
  ASSERT_FALSE(files.empty()) << "no regression inputs in " << GIFSTAGE_REGRESSIONS_DIR;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Under the sanitizers, a fault here ends the test process with a report.
    PlayFuzzInput(bytes.data(), bytes.size());
  }
}
