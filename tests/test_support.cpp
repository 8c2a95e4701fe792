/*
 * Puts byte fixtures into scratch files, runs a control or a bare decoder over them, and turns
 * what they raise into plain values a test can compare. ControlTest::Load goes through
 * WriteFixture and ScratchPath to a real file, then through LoadError to LoadFailure;
 * DecoderTest::ReadFailure hands its bytes over from memory. The only state kept between calls
 * here is the counter behind the scratch names.
 */
#include "tests/test_support.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace testsupport {

namespace {
// Test runs of other builds and checkouts share the temporary folder: the
// process's id keeps their names apart.
int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}
}  // namespace

std::string ScratchPath(const std::string& name) {
  // Counts over the whole process, so two calls with the same name in one test still get different
  // paths.
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info != nullptr ? info->name() : "";
  // Parameterized test names hold slashes, which would act as folders in the path: "Reads/0"
  // becomes "Reads_0".
  for (char& c : test)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return ::testing::TempDir() + "gifstage-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++) + "-" + test + "-" + name;
}

std::string ScratchFolder(const std::string& name) {
  const std::string dir = ScratchPath(name);
  // Process ids come round again, so an earlier run may have left a folder here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string WriteFixture(const gifwriter::Bytes& bytes, const std::string& name) {
  gifwriter::GifBuilder builder;
  builder.Raw(bytes);
  return builder.WriteTo(ScratchPath(name));
}

std::string LoadError(TAnimatedGif& control, const std::string& path) { return LoadFailure(control, path).Message; }

Failure LoadFailure(TAnimatedGif& control, const std::string& path) {
  try {
    control.SetFileName(path);
  } catch (const EGif& e) {
    // Caught ahead of the general handler, which has no GifKind to pass on.
    return {e.Message(), e.Kind(), e.GifKind()};
  } catch (const Exception& e) {
    return {e.Message(), e.Kind(), std::nullopt};
  }
  // Kind is Other here too, so only the empty message marks success.
  return {};
}

Failure DecoderTest::ReadFailure(const gifwriter::Bytes& bytes) {
  decoder->Clear();
  try {
    decoder->Read(bytes.data(), bytes.size());
  } catch (const EGif& e) {
    return {e.Message(), e.Kind(), e.GifKind()};
  } catch (const Exception& e) {
    return {e.Message(), e.Kind(), std::nullopt};
  }
  return {};
}

std::string ControlTest::Load(const gifwriter::Bytes& bytes) {
  return LoadError(*control, WriteFixture(bytes));
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // An unopened file inserts nothing and merely sets a fail bit on s, hence the empty result.
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> FolderTree(const std::string& root) {
  std::map<std::string, std::string> out;
  // The map sorts by path, so two trees compare equal whatever order the iterator visits them in.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    out[std::filesystem::relative(e.path(), root).string()] =
        e.is_regular_file() ? FileBytes(e.path().string()) : "(folder)";
  return out;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) found.push_back(line.substr(start.size()));
  return found;
}

void CopyGifFiles(const std::string& from, const std::string& to) {
  // The match is case-sensitive, and copy_file throws if the target already exists.
  for (const auto& e : std::filesystem::directory_iterator(from))
    if (e.path().extension() == ".gif")
      std::filesystem::copy_file(e.path(), std::filesystem::path(to) / e.path().filename());
}

}  // namespace testsupport
