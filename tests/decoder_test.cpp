// The decoder alone (gif/format, over base/): no control, no window system.
// Every corpus file decodes alike by every decoding, the screen and the
// interlace passes reported as they are read; the hand-written code streams
// decode to their indices as a frame's data; the hostile files (the tables
// of tests/bomb_files.h, tools/bombs, the fuzz finds) load within their
// bounds of time, budget and passes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/exceptions.h"
#include "gif/format/egif.h"
#include "gif/format/gif_decoder.h"
#include "gif/format/gif_image.h"
#include "tests/bomb_files.h"
#include "tests/lzw_streams.h"
#include "tests/oracles/straightforward_frame.h"
#include "tests/run_command.h"
#include "tools/gifwriter/gif_writer.h"

namespace {

using gifwriter::Bytes;
using gifwriter::GifBuilder;
using oracle::Decoding;

constexpr Decoding kDecodings[] = {Decoding::Fast64, Decoding::Fast32, Decoding::Straightforward};

// What the decoder tells its caller, in order, and the budget's peak while
// it runs.
struct Recorder : gifformat::DecoderObserver {
  const TGifDecoder* decoder = nullptr;
  std::vector<std::string> log;
  int passes = 0;
  size_t peak = 0;
  void ScreenRead(const TScreenInfo& screen) override {
    log.push_back("screen " + std::to_string(screen.ScreenWidth) + "x" + std::to_string(screen.ScreenHeight));
  }
  void PassDone(const TGifImage& frame, int pass) override {
    ++passes;
    peak = std::max(peak, decoder->BudgetUsed());
    // The frame is the one being read, and what it holds so far is there.
    log.push_back("frame " + std::to_string(decoder->FrameCount() - 1) + " pass " + std::to_string(pass) +
                  (&frame == decoder->GetFrame(decoder->FrameCount() - 1) ? "" : " of another frame"));
  }
};

// One load by the decoder alone: the error's text ("" for none) and the
// observer's log.
struct Load {
  std::string error;
  Recorder recorder;
};

Load Decode(const Bytes& file, Decoding decoding, TGifDecoder& decoder) {
  Load load;
  load.recorder.decoder = &decoder;
  decoder.SetObserver(&load.recorder);
  oracle::UseDecoding(decoder, decoding);
  try {
    decoder.Read(file.data(), file.size());
  } catch (const Exception& e) {
    load.error = e.Message();
  }
  load.recorder.peak = std::max(load.recorder.peak, decoder.BudgetUsed());
  decoder.SetObserver(nullptr);
  return load;
}

// What the load found, every frame's record with its indices.
std::string Frames(const TGifDecoder& decoder) {
  std::ostringstream out;
  out << "version=" << decoder.Version() << " colors=" << decoder.GlobalColorCount()
      << " looping=" << decoder.Looping() << " comments=" << decoder.Comment().Count() << "\n";
  for (int i = 0; i < decoder.FrameCount(); ++i) {
    const TGifImage& f = *decoder.GetFrame(i);
    out << i << ": " << f.ImageLeft << "," << f.ImageTop << " " << f.ImageWidth << "x" << f.ImageHeight
        << " interlaced=" << f.Interlaced << " delay=" << f.Delay << " flags=" << int{f.ControlBlock.ControlFlags}
        << " key=" << int{f.KeyIndex()} << " colors=" << f.ColorCount() << " x=" << f.Placed.PixelX
        << " y=" << f.Placed.PixelY << " pass=" << f.Placed.Pass << " pixels=";
    for (uint8_t index : f.HeldIndices()) out << int{index} << ' ';
    out << "\n";
  }
  return out.str();
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(DecoderCorpus, EveryFileDecodesAlikeByEveryDecodingAndReportsItsPasses) {
  const std::string corpus = GIFSTAGE_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int files = 0, loaded = 0, interlaced_passes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".gif") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const Bytes file = ReadFile(entry.path());
    TGifDecoder decoder;
    const Load first = Decode(file, Decoding::Straightforward, decoder);
    // The screen is reported once, as read, before anything can fail after it.
    ASSERT_FALSE(first.recorder.log.empty());
    EXPECT_EQ(first.recorder.log[0], "screen " + std::to_string(decoder.ScreenInfo().ScreenWidth) + "x" +
                                         std::to_string(decoder.ScreenInfo().ScreenHeight));
    if (first.error.empty()) {
      ++loaded;
      // Each pass a frame finished was reported, and no other: a frame's
      // placement counts them.
      int finished = 0;
      for (int i = 0; i < decoder.FrameCount(); ++i) finished += decoder.GetFrame(i)->Placed.Pass;
      EXPECT_EQ(first.recorder.passes, finished);
    }
    interlaced_passes += first.recorder.passes;
    const std::string frames = Frames(decoder);
    for (Decoding decoding : {Decoding::Fast64, Decoding::Fast32}) {
      SCOPED_TRACE(decoding == Decoding::Fast64 ? "fast64" : "fast32");
      decoder.Clear();
      const Load again = Decode(file, decoding, decoder);
      EXPECT_EQ(again.error, first.error);
      EXPECT_EQ(again.recorder.log, first.recorder.log);
      EXPECT_EQ(Frames(decoder), frames);
    }
    decoder.Clear();
    EXPECT_EQ(decoder.BudgetUsed(), 0u);
  }
  EXPECT_GT(files, 20);
  EXPECT_GT(loaded, files / 2);
  EXPECT_GT(interlaced_passes, 0);  // the corpus has interlaced files
}

// A decoder reads load after load, and the heap may hand a load the memory
// the last one freed: whatever that file left, each file decodes as into a
// new decoder. Before
// each, the decoder holds a file whose every index is 9, in one large frame
// and many small ones; the files include plain frames cut short, in place
// and in rows, whose rows not reached must be the background again.
TEST(DecoderCorpus, EachFileAfterAnotherDecodesAsIntoANewDecoder) {
  const std::string corpus = GIFSTAGE_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  std::vector<std::pair<std::string, Bytes>> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus))
    if (entry.path().extension() == ".gif") files.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
  std::sort(files.begin(), files.end());
  for (uint16_t side : {300, 100}) {
    Bytes data = gifwriter::LzwEncode(std::vector<uint8_t>(size_t{side} * side, 1), 4);
    data.resize(data.size() / 2);
    GifBuilder b;
    b.Header().Screen(side, side, 3, 6).Descriptor(0, 0, side, side).ImageData(4, data).Trailer();
    files.emplace_back("cut short, " + std::to_string(side) + " x " + std::to_string(side), b.bytes());
  }
  GifBuilder nines;
  nines.Header().Screen(640, 480, 3).Image(0, 0, 640, 480, std::vector<uint8_t>(640 * 480, 9), 4);
  for (int i = 0; i < 40; ++i) nines.Image(0, 0, 64, 64, std::vector<uint8_t>(64 * 64, 9), 4);
  nines.Trailer();
  for (Decoding decoding : kDecodings) {
    TGifDecoder reused;
    for (const auto& [name, file] : files) {
      SCOPED_TRACE(name);
      TGifDecoder fresh;
      const Load expected = Decode(file, decoding, fresh);
      reused.Clear();
      ASSERT_EQ(Decode(nines.bytes(), decoding, reused).error, "");
      reused.Clear();
      const Load load = Decode(file, decoding, reused);
      EXPECT_EQ(load.error, expected.error);
      // The frames, records and indices (the file's own fields, the line
      // before them, are read anew only as far as a file goes).
      const std::string frames = Frames(reused), want = Frames(fresh);
      EXPECT_EQ(frames.substr(frames.find('\n')), want.substr(want.find('\n')));
    }
  }
}

// The hand-written streams as a frame's data, one row as wide as the indices
// (or the sink's limit): the decoder alone holds the stream's indices, then
// the background, by every decoding.
class DecoderStreams
    : public ::testing::TestWithParam<std::tuple<lzwstreams::CodeStream, Decoding>> {};

TEST_P(DecoderStreams, EachStreamIsAFramesIndices) {
  const auto& [s, decoding] = GetParam();
  constexpr uint8_t kBackground = 7;
  const Bytes data = s.Data();
  const size_t width = lzwstreams::FrameWidth(s);
  GifBuilder b;
  b.Header().Screen(static_cast<uint16_t>(std::max<size_t>(width, 8)), 1, 7, kBackground);
  b.Descriptor(0, 0, static_cast<uint16_t>(width), 1).ImageData(static_cast<uint8_t>(s.min_code_size), data);
  const Bytes file = b.Trailer().bytes();
  TGifDecoder decoder;
  oracle::UseDecoding(decoder, decoding);
  ErrorKind kind = ErrorKind::Other;
  bool failed = false;
  try {
    decoder.Read(file.data(), file.size());
  } catch (const EGif& e) {
    failed = true;
    kind = e.Kind();
    EXPECT_EQ(e.GifKind(), GifError::FirstCodeNotClear);
  } catch (const Exception& e) {
    failed = true;
    kind = e.Kind();
  }
  if (data.empty()) {
    // No sub-block: the reader has nothing to start from.
    EXPECT_TRUE(failed);
    EXPECT_EQ(kind, ErrorKind::ListIndex);
    return;
  }
  if (s.stop == lzw::Stop::FirstCodeNotClear) {
    EXPECT_TRUE(failed);
    EXPECT_EQ(kind, ErrorKind::Gif);
    return;
  }
  ASSERT_FALSE(failed);
  ASSERT_EQ(decoder.FrameCount(), 1);
  std::vector<uint8_t> expected = s.expected;
  expected.resize(width, kBackground);
  EXPECT_EQ(decoder.GetFrame(0)->HeldIndices(), expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, DecoderStreams,
                         ::testing::Combine(::testing::ValuesIn(lzwstreams::AllStreams()),
                                            ::testing::ValuesIn(kDecodings)));

// The hostile files through the decoder alone: each loads, or fails, within
// a generous time, the budget its frames may hold and the passes its image
// can show (each a repaint and message processing in the control).
class DecoderBombs : public ::testing::TestWithParam<bombfiles::Bomb> {};

TEST_P(DecoderBombs, EachLoadsInBoundedTimeBudgetAndPasses) {
  const bombfiles::Bomb& bomb = GetParam();
  TGifDecoder decoder;
  const auto start = std::chrono::steady_clock::now();
  const Load load = Decode(bomb.file, Decoding::Fast64, decoder);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  if (bomb.error != nullptr) {
    EXPECT_EQ(load.error, bomb.error);
  }
  if (bomb.frames >= 0) {
    EXPECT_EQ(decoder.FrameCount(), bomb.frames);
  }
  EXPECT_LE(load.recorder.peak, bomb.max_budget_used);
  EXPECT_LE(load.recorder.passes, bomb.max_processing);
  decoder.Clear();
  EXPECT_EQ(decoder.BudgetUsed(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tables, DecoderBombs, ::testing::ValuesIn(bombfiles::Bombs()),
                         [](const ::testing::TestParamInfo<bombfiles::Bomb>& info) {
                           return std::string(info.param.name);
                         });

// The hostile files that tools/bombs/make_bombs.py writes, and the fuzz
// finds: each loads, or fails, within a generous time, and its frames give
// back all they took.
TEST(DecoderHostileFiles, EachLoadsInBoundedTimeAndGivesBackItsBudget) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("gifstage-decoder-bombs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(RunCommand("python3 " + Quote(GIFSTAGE_BOMBS_SCRIPT) + " " + Quote(dir.string())).status, 0);
  std::vector<fs::path> files;
  for (const fs::path& d : {dir, fs::path(GIFSTAGE_REGRESSIONS_DIR)})
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().extension() == ".gif") files.push_back(e.path());
  EXPECT_GT(files.size(), 10u);
#if defined(__SANITIZE_ADDRESS__)
  constexpr double kSeconds = 30.0;  // sanitized: slower, with shadow memory
#else
  constexpr double kSeconds = 5.0;
#endif
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const Bytes file = ReadFile(path);
    TGifDecoder decoder;
    const auto start = std::chrono::steady_clock::now();
    const Load load = Decode(file, Decoding::Fast64, decoder);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), kSeconds);
    EXPECT_LE(load.recorder.peak, TGifDecoder::kPixelBudget);
    decoder.Clear();
    EXPECT_EQ(decoder.BudgetUsed(), 0u);
  }
  fs::remove_all(dir);
}

}  // namespace
