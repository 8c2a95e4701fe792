// The browser's reading (kBrowserQuirks): every file that libgif reads
// loads as the reference view's raw frames, field for field, and the held
// part of each frame holds libgif's indices.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gif/format/quirks.h"
#include "gif/format/gif_image.h"
#include "reference/reference_view.h"
#include "tests/test_support.h"

using gifwriter::Bytes;
using gifwriter::CodePacker;
using gifwriter::GifBuilder;
using testsupport::ControlTest;

namespace {

// What the reference view makes of a graphic control's disposal method: 4
// as 3, and 5 to 7 as keep.
reference::Disposal DisposalOf(int disposal) {
  return disposal == 4 ? reference::Disposal::Previous
         : disposal <= 3 ? static_cast<reference::Disposal>(disposal)
                         : reference::Disposal::Keep;
}

class LenientReadingTest : public ControlTest {
 protected:
  // Each difference between the load under kBrowserQuirks and libgif's raw
  // frames, naming the frame and the field.
  std::vector<std::string> Differences(const std::string& path) {
    const reference::RawFrames ref = reference::ReadRawFrames(path);
    std::string error;
    const std::optional<reference::Animation> shown = reference::ReadAnimation(path, &error);
    control->Decoder().SetQuirks(kBrowserQuirks);
    const std::string ours = testsupport::LoadError(*control, path);
    std::vector<std::string> out;
    if (!ours.empty()) out.push_back("the load raised \"" + ours + "\"");
    if (control->FrameCount() != static_cast<int>(ref.Frames.size()))
      out.push_back(std::to_string(control->FrameCount()) + " frames, libgif " + std::to_string(ref.Frames.size()));
    const int loop_count = shown && shown->LoopCount ? *shown->LoopCount : -1;
    if (shown && control->LoopCount() != loop_count)
      out.push_back("loop count " + std::to_string(control->LoopCount()) + ", libgif " + std::to_string(loop_count));
    const size_t n = std::min(static_cast<size_t>(control->FrameCount()), ref.Frames.size());
    for (size_t i = 0; i < n; ++i) {
      const TGifImage& a = *control->GetFrame(static_cast<int>(i));
      const reference::Frame& b = ref.Frames[i];
      const std::string where = "frame " + std::to_string(i) + ": ";
      auto check = [&](const char* field, long ours_value, long theirs) {
        if (ours_value != theirs)
          out.push_back(where + field + " " + std::to_string(ours_value) + ", libgif " + std::to_string(theirs));
      };
      check("left", a.ImageLeft, b.Left);
      check("top", a.ImageTop, b.Top);
      check("width", a.ImageWidth, b.Width);
      check("height", a.ImageHeight, b.Height);
      check("interlaced", a.Interlaced, b.Interlaced);
      check("local colour table", !a.UsesGlobalColors, b.LocalColorTable);
      check("transparent index", a.TransparentIndex(), b.TransparentIndex);
      check("disposal", static_cast<long>(DisposalOf(a.Disposal())), static_cast<long>(b.Dispose));
      check("delay", a.ControlBlock.DelayTime, b.DelayCs);
      const std::vector<reference::Rgba> colors = b.Colors ? *b.Colors : std::vector<reference::Rgba>{};
      check("colour count", a.ColorCount(), static_cast<long>(colors.size()));
      for (size_t c = 0; c < std::min<size_t>(a.ColorCount(), colors.size()); ++c) {
        const PaletteEntry& e = a.Colors()[c];
        if (reference::Opaque(e.Red, e.Green, e.Blue) != colors[c]) {
          out.push_back(where + "colour " + std::to_string(c) + " differs");
          break;
        }
      }
      // The held part; of a frame libgif broke off in, the pixels that the
      // file's bytes decode, as the reference view keeps them (libgif's raw
      // line drops a sub-block cut short, a browser decodes what it holds).
      const std::vector<uint8_t> held = a.HeldIndices();
      const reference::Frame* decoded =
          !b.Complete && shown && i < shown->Frames.size() && !shown->Frames[i].Complete ? &shown->Frames[i] : nullptr;
      bool same = true;
      for (int y = 0; y < a.BufferRows() && same; ++y)
        for (int x = 0; x < a.BufferColumns() && same; ++x) {
          if (!b.Complete) {
            if (!decoded || y >= decoded->ShownHeight || x >= decoded->ShownWidth ||
                !decoded->Decoded[static_cast<size_t>(y) * decoded->ShownWidth + x])
              continue;
          }
          const uint8_t theirs = decoded ? decoded->Indices[static_cast<size_t>(y) * decoded->ShownWidth + x]
                                         : b.Indices[static_cast<size_t>(y) * b.Width + x];
          const uint8_t ours_index = held[static_cast<size_t>(y) * a.BufferColumns() + x];
          if (ours_index != theirs) {
            out.push_back(where + "index at " + std::to_string(x) + ", " + std::to_string(y) + " " +
                          std::to_string(ours_index) + ", libgif " + std::to_string(theirs));
            same = false;
          }
        }
    }
    return out;
  }

  // The files of a folder that libgif opens.
  void ExpectAllMatch(const std::string& dir) {
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no files at " << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".gif") continue;
      const std::string path = entry.path().string();
      std::string error;
      reference::ReadFailure failure{};
      if (!reference::ReadAnimation(path, &error, &failure) && failure == reference::ReadFailure::Unreadable &&
          reference::ReadRawFrames(path).Frames.empty())
        continue;  // libgif reads nothing of it
      ++files;
      EXPECT_EQ(Differences(path), std::vector<std::string>{}) << entry.path().filename().string();
    }
    EXPECT_GT(files, 0);
  }
};

// Streams that only the browser's reading reads as libgif does, with the
// number of frames libgif gives and whether it broke off in the last (so
// that each shows what it is for).
struct Stream {
  const char* what;
  Bytes bytes;
  size_t libgif_frames;
  bool broken = false;
};

std::vector<Stream> Streams() {
  std::vector<Stream> streams;
  {
    // No global table; ANIMEXTS1.0 loops; a graphic control (transparent
    // 2, disposal 2); data without a Clear first; a zero-height image; a
    // minimum code size of 12, where libgif gives up: that image is kept
    // with nothing decoded, as Chromium keeps it, and the image after it is
    // never read.
    GifBuilder b;
    b.Header().ScreenNoColorTable(4, 2).Application("ANIMEXTS1.0", {{1, 3, 0}});
    b.Raw({0x21, 0xF9, 4, 0x09, 7, 0, 2, 0}).Descriptor(0, 0, 2, 1, 0x81).ColorTable(1);
    CodePacker codes;
    codes.Code(1, 3).Code(2, 3).Code(5, 3);
    b.ImageData(2, codes.Finish());
    b.Descriptor(0, 1, 2, 0).ImageData(2, CodePacker().Code(4, 3).Code(5, 3).Finish());
    b.Image(1, 0, 3, 2, {0, 1, 2, 3, 2, 1});
    b.Descriptor(0, 0, 2, 1).ImageData(12, CodePacker().Code(1u << 12, 13).Finish());
    b.Image(0, 0, 2, 1, {1, 2});
    streams.push_back({"every quirk at once", b.Trailer().bytes(), 4, true});
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Raw({0x21, 0xF9, 4, 0, 9, 0, 0});
    streams.push_back({"no graphic control terminator at the end", b.bytes(), 1});
  }
  {
    // Graphic controls Chromium does not read (5 bytes, 3, a second
    // sub-block) after an image: the file ends at them.
    for (const Bytes& control : {Bytes{0x21, 0xF9, 5, 0x09, 7, 0, 2, 0xEE, 0}, Bytes{0x21, 0xF9, 3, 0x04, 9, 0, 0},
                                 Bytes{0x21, 0xF9, 4, 0, 8, 0, 0, 1, 0x3B, 0}}) {
      GifBuilder b;
      b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Raw(control).Image(0, 0, 2, 1, {2, 1});
      streams.push_back({"a graphic control Chromium does not read, after an image", b.Trailer().bytes(), 1});
    }
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2});
    b.Descriptor(0, 0, 2, 0).ImageData(2, CodePacker().Code(4, 3).Code(5, 3).Finish());
    streams.push_back({"a zero-height image last, no trailer", b.bytes(), 2});
  }
  {
    // Cut inside the second image's data: what its bytes decode is kept.
    std::vector<uint8_t> indices(24 * 16);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i * 7 + i / 5) % 16);
    GifBuilder b;
    b.Header().Screen(24, 16, 3).Image(0, 0, 2, 1, {1, 2}).Image(0, 0, 24, 16, indices, 4, 0x40);
    Bytes bytes = b.bytes();
    bytes.resize(bytes.size() - 60);
    streams.push_back({"data cut inside an interlaced image", bytes, 2, true});
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Descriptor(0, 0, 2, 1, 0x81).Raw({1, 2, 3});
    streams.push_back({"data cut inside a colour table", b.bytes(), 1});
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Descriptor(0, 0, 2, 1);
    b.ImageData(2, CodePacker().Code(4, 3).Code(1, 3).Code(5, 3).Finish());
    b.Image(0, 0, 2, 1, {2, 1});
    streams.push_back({"an image that ends early, then another", b.Trailer().bytes(), 1, true});
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Descriptor(0, 0, 2, 1).Raw({2, 0});
    b.Image(0, 0, 2, 1, {2, 1});
    streams.push_back({"an image without data, then another", b.Trailer().bytes(), 2, true});
  }
  {
    // A minimum code size of 9 to 11 leaves the table room, but libgif
    // gives up on the image at its descriptor: kept with nothing decoded,
    // the last.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Descriptor(0, 0, 2, 1);
    b.ImageData(10, CodePacker().Code(1u << 10, 11).Code(1, 11).Code(2, 11).Code((1u << 10) + 1, 11).Finish());
    b.Image(0, 0, 2, 1, {2, 1});
    streams.push_back({"a minimum code size of 10, then another image", b.Trailer().bytes(), 2, true});
  }
  return streams;
}

TEST_F(LenientReadingTest, HandWrittenStreamsLoadAsLibgifReadsThem) {
  for (const Stream& stream : Streams()) {
    SCOPED_TRACE(stream.what);
    const std::string path = testsupport::WriteFixture(stream.bytes);
    const reference::RawFrames ref = reference::ReadRawFrames(path);
    ASSERT_EQ(ref.Frames.size(), stream.libgif_frames);
    EXPECT_EQ(!ref.Frames.back().Complete, stream.broken);
    EXPECT_EQ(Differences(path), std::vector<std::string>{});
  }
}

TEST_F(LenientReadingTest, CorpusFilesLoadAsLibgifReadsThem) { ExpectAllMatch(GIFSTAGE_CORPUS_DIR); }

TEST_F(LenientReadingTest, BrowserFixturesLoadAsLibgifReadsThem) { ExpectAllMatch(GIFSTAGE_BROWSER_FIXTURES); }

}  // namespace
