// The classic family's readings (gif/format/quirks.h): each file read by the
// decoder with the classic quirks, and with the one it shows turned off
// alone, on every fast path and placement.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gif/format/quirks.h"
#include "tests/test_support.h"

using gifwriter::Bytes;
using gifwriter::CodePacker;
using gifwriter::GifBuilder;
using testsupport::DecoderTest;

namespace {

// What a load leaves: its error, the looping block's settings, each
// frame's height, delay and held indices, and the loop count as written.
struct Outcome {
  std::string error;
  int fallback_delay = 0;
  bool looping = false;
  std::vector<std::string> frames;
  int loop_count = -1;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "error \"" << o.error << "\", fallback " << o.fallback_delay << ", looping " << o.looping << ", loop count "
      << o.loop_count << ", frames";
  for (const std::string& f : o.frames) *os << " [" << f << "]";
}

std::string Frame(int height, int delay, const std::vector<uint8_t>& indices) {
  std::string out = "h" + std::to_string(height) + " d" + std::to_string(delay);
  for (uint8_t i : indices) out += " " + std::to_string(i);
  return out;
}

struct QuirkCase {
  const char* what;
  bool GifQuirks::*quirk;
  Bytes file;
  Outcome kept;  // with the control's quirks
  Outcome off;   // with this one off
};

// A 2 x 1 image whose codes do not start with a Clear.
GifBuilder& NoClearImage(GifBuilder& b, uint8_t min_code_size) {
  CodePacker codes;
  const int width = min_code_size + 1;
  codes.Code(1, width).Code(2, width).Code((1u << min_code_size) + 1, width);
  return b.Descriptor(0, 0, 2, 1).ImageData(min_code_size, codes.Finish());
}

std::vector<QuirkCase> Cases() {
  std::vector<QuirkCase> cases;
  {
    // A second sub-block in the looping block: read as fixed, its length
    // byte is the terminator and its data a byte that starts no block.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Application("NETSCAPE2.0", {{1, 5, 0}, {0xAA}}).Image(0, 0, 2, 1, {1, 2});
    cases.push_back({"looping block of two sub-blocks", &GifQuirks::FixedLoopingBlock, b.Trailer().bytes(),
                     {"", 5, true, {}, 5}, {"", 5, true, {Frame(1, 5, {1, 2})}, 5}});
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Looping(0x0107).Image(0, 0, 2, 1, {1, 2});
    b.GraphicControl(0, 3).Image(0, 0, 2, 1, {2, 1});
    cases.push_back({"loop count 0x0107", &GifQuirks::LoopCountLowByteAsDelay, b.Trailer().bytes(),
                     {"", 7, true, {Frame(1, 7, {1, 2}), Frame(1, 30, {2, 1})}, 0x0107},
                     {"", 0, true, {Frame(1, 0, {1, 2}), Frame(1, 30, {2, 1})}, 0x0107}});
  }
  {
    // The file ends right after the graphic control block's four bytes.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Raw({0x21, 0xF9, 4, 0, 9, 0, 0});
    cases.push_back({"no graphic control terminator", &GifQuirks::StrictControlTerminator, b.bytes(),
                     {"Stream read error", 0, false, {Frame(1, 0, {1, 2})}},
                     {"", 0, false, {Frame(1, 0, {1, 2})}}});
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1);
    NoClearImage(b, 2);
    cases.push_back({"no Clear code first", &GifQuirks::FirstCodeMustBeClear, b.Trailer().bytes(),
                     {"FirstCode is not a ClearCode", 0, false, {}}, {"", 0, false, {Frame(1, 0, {1, 2})}}});
  }
  {
    // Past the table nothing is decoded; only the first code is checked.
    GifBuilder b;
    b.Header().Screen(2, 1, 1, 3).Descriptor(0, 0, 2, 1).ImageData(12, CodePacker().Code(1, 13).Finish());
    cases.push_back({"no Clear code first, minimum code size 12", &GifQuirks::FirstCodeMustBeClear,
                     b.Trailer().bytes(), {"FirstCode is not a ClearCode", 0, false, {}},
                     {"", 0, false, {Frame(1, 0, {3, 3})}}});
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2});
    b.GraphicControl(0, 4).Descriptor(0, 0, 2, 0).ImageData(2, CodePacker().Code(4, 3).Code(5, 3).Finish());
    b.Image(0, 0, 2, 1, {2, 1});
    cases.push_back({"a zero-height image between two", &GifQuirks::DropOnlyLastEmptyFrame, b.Trailer().bytes(),
                     {"", 0, false, {Frame(1, 0, {1, 2}), Frame(0, 40, {}), Frame(1, 0, {2, 1})}},
                     {"", 0, false, {Frame(1, 0, {1, 2}), Frame(1, 0, {2, 1})}}});
  }
  {
    // The data end right after a zero-height image: no trailer's frame.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2});
    b.GraphicControl(0, 4).Descriptor(0, 0, 2, 0).ImageData(2, CodePacker().Code(4, 3).Code(5, 3).Finish());
    cases.push_back({"a zero-height image last", &GifQuirks::ZeroHeightImageIsEmpty, b.bytes(),
                     {"", 0, false, {Frame(1, 0, {1, 2})}},
                     {"", 0, false, {Frame(1, 0, {1, 2}), Frame(0, 40, {})}}});
  }
  {
    // Version 89b: a GIF to the control, none to Chromium.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2});
    Bytes file = b.Trailer().bytes();
    file[5] = 'b';
    cases.push_back({"a version other than 87a and 89a", &GifQuirks::AnyVersion, file,
                     {"", 0, false, {Frame(1, 0, {1, 2})}}, {"Not a GIF File", 0, false, {}}});
  }
  {
    GifBuilder b;
    b.Header().ScreenNoColorTable(2, 1).Image(0, 0, 2, 1, {1, 2});
    cases.push_back({"no global colour table", &GifQuirks::GlobalColorTableRequired, b.Trailer().bytes(),
                     {"No global color map", 0, false, {}}, {"", 0, false, {Frame(1, 0, {1, 2})}}});
  }
  {
    // Block size 5 after an image: the load fails there, the image before
    // it staying; off, the data end there.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Raw({0x21, 0xF9, 5, 0, 7, 0, 0, 0xEE, 0});
    b.Image(0, 0, 2, 1, {2, 1});
    cases.push_back({"graphic control block of 5 bytes", &GifQuirks::FixedControlBlock, b.Trailer().bytes(),
                     {"Invalide Control Block", 0, false, {Frame(1, 0, {1, 2})}},
                     {"", 0, false, {Frame(1, 0, {1, 2})}}});
  }
  {
    // Block size 3 before any image: the load fails either way.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).GraphicControl(0, 6).Raw({0x21, 0xF9, 3, 0, 9, 0, 0}).Image(0, 0, 2, 1, {1, 2});
    cases.push_back({"graphic control block of 3 bytes", &GifQuirks::FixedControlBlock, b.Trailer().bytes(),
                     {"Invalide Control Block", 0, false, {}}, {"Invalide Control Block", 0, false, {}}});
  }
  {
    // A second sub-block: read as fixed, its data are taken for blocks;
    // off, the block is refused, and with no image before it, the file.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Raw({0x21, 0xF9, 4, 0, 8, 0, 0, 1, 0x3B, 0}).Image(0, 0, 2, 1, {1, 2});
    cases.push_back({"graphic control of two sub-blocks", &GifQuirks::FixedControlBlock, b.Trailer().bytes(),
                     {"", 0, false, {}}, {"Invalide Control Block", 0, false, {}}});
  }
  {
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Application("ANIMEXTS1.0", {{1, 7, 0}}).Image(0, 0, 2, 1, {1, 2});
    cases.push_back({"looping block named ANIMEXTS1.0", &GifQuirks::OnlyNetscapeLoops, b.Trailer().bytes(),
                     {"", 0, false, {Frame(1, 0, {1, 2})}}, {"", 7, true, {Frame(1, 7, {1, 2})}, 7}});
  }
  {
    // A Clear code first: only the code size tells the readings apart. Both
    // keep the image with the background and nothing placed; off, nothing
    // after it is read.
    GifBuilder b;
    b.Header().Screen(2, 1, 1, 3).Image(0, 0, 2, 1, {1, 2});
    b.Descriptor(0, 0, 2, 1).ImageData(12, CodePacker().Code(1u << 12, 13).Finish()).Image(0, 0, 2, 1, {2, 1});
    cases.push_back({"minimum code size 12", &GifQuirks::KeepOversizedCodeSize, b.Trailer().bytes(),
                     {"", 0, false, {Frame(1, 0, {1, 2}), Frame(1, 0, {3, 3}), Frame(1, 0, {2, 1})}},
                     {"", 0, false, {Frame(1, 0, {1, 2}), Frame(1, 0, {3, 3})}}});
  }
  {
    // The data end inside the local colour table.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Descriptor(0, 0, 2, 1, 0x81).Raw({1, 2, 3});
    cases.push_back({"data cut inside a colour table", &GifQuirks::KeepImageCutBeforeData, b.bytes(),
                     {"List index out of bounds", 0, false, {Frame(1, 0, {1, 2})}},
                     {"", 0, false, {Frame(1, 0, {1, 2})}}});
  }
  {
    // The End code after one index of two.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Descriptor(0, 0, 2, 1);
    b.ImageData(2, CodePacker().Code(4, 3).Code(1, 3).Code(5, 3).Finish());
    b.Image(0, 0, 2, 1, {2, 1});
    cases.push_back({"an image that ends early", &GifQuirks::ReadPastBrokenImage, b.Trailer().bytes(),
                     {"", 0, false, {Frame(1, 0, {1, 0}), Frame(1, 0, {2, 1})}},
                     {"", 0, false, {Frame(1, 0, {1, 0})}}});
  }
  {
    // The code size, then the terminator at once.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Descriptor(0, 0, 2, 1).Raw({2, 0}).Image(0, 0, 2, 1, {2, 1});
    cases.push_back({"an image without data", &GifQuirks::ImageWithoutDataFails, b.Trailer().bytes(),
                     {"List index out of bounds", 0, false, {}},
                     {"", 0, false, {Frame(1, 0, {0, 0}), Frame(1, 0, {2, 1})}}});
  }
  {
    // A frame, a stray byte, a frame, the trailer, a frame: read on past
    // both (each leaves an empty frame, which stays but for the last), or
    // ended at the stray byte.
    GifBuilder b;
    b.Header().Screen(2, 1, 1).Image(0, 0, 2, 1, {1, 2}).Raw({0x07}).Image(0, 0, 2, 1, {2, 1});
    b.Trailer().Image(0, 0, 2, 1, {3, 3});
    cases.push_back({"a stray byte and a frame after the trailer", &GifQuirks::ReadPastTheTrailer, b.Trailer().bytes(),
                     {"", 0, false,
                      {Frame(1, 0, {1, 2}), Frame(0, 0, {}), Frame(1, 0, {2, 1}), Frame(0, 0, {}), Frame(1, 0, {3, 3})}},
                     {"", 0, false, {Frame(1, 0, {1, 2})}}});
  }
  {
    GifBuilder b;  // two looping blocks: the first's count, or the last's
    b.Header().Screen(2, 1, 1).Looping(3).Looping(7).Image(0, 0, 2, 1, {2, 1});
    cases.push_back({"two looping blocks", &GifQuirks::FirstLoopCountKept, b.Trailer().bytes(),
                     {"", 7, true, {Frame(1, 7, {2, 1})}, 3},
                     {"", 7, true, {Frame(1, 7, {2, 1})}, 7}});
  }
  {
    GifBuilder b;  // a 3 x 2 first frame on a 2 x 1 screen: its top row held, or all of it
    b.Header().Screen(2, 1, 1).Image(0, 0, 3, 2, {1, 2, 3, 0, 1, 2});
    cases.push_back({"a first frame larger than the screen", &GifQuirks::ScreenIsTheCanvas, b.Trailer().bytes(),
                     {"", 0, false, {Frame(2, 0, {1, 2, 3})}},
                     {"", 0, false, {Frame(2, 0, {1, 2, 3, 0, 1, 2})}}});
  }
  {
    // Minimum code size 0: Clear, two literals and a code of 3 bits past
    // the table. Read 1 bit at a time, the codes are Clear, three literals,
    // three Clears and a literal: all 4 pixels. Widening after the first
    // literal, decoding stops after 2 (the background, index 1, after them).
    GifBuilder b;
    b.Header().Screen(4, 1, 1, 1).Descriptor(0, 0, 4, 1);
    b.ImageData(0, CodePacker().Code(1, 1).Code(0, 1).Code(0, 2).Code(7, 3).Finish());
    cases.push_back({"codes of minimum size 0", &GifQuirks::SmallCodeSizesKeepTheirWidth, b.Trailer().bytes(),
                     {"", 0, false, {Frame(1, 0, {0, 0, 0, 0})}},
                     {"", 0, false, {Frame(1, 0, {0, 0, 1, 1})}}});
  }
  {
    // Minimum code size 1: Clear and a literal at 2 bits, then, widening,
    // literals 0, 1, 0 and the end code at 3 bits: 4 pixels and the
    // background (index 2). Read 2 bits at a time, the same bits give 5
    // pixels.
    GifBuilder b;
    b.Header().Screen(5, 1, 1, 2).Descriptor(0, 0, 5, 1);
    b.ImageData(1, CodePacker().Code(2, 2).Code(1, 2).Code(0, 3).Code(1, 3).Code(0, 3).Code(3, 3).Finish());
    cases.push_back({"codes of minimum size 1", &GifQuirks::SmallCodeSizesKeepTheirWidth, b.Trailer().bytes(),
                     {"", 0, false, {Frame(1, 0, {1, 0, 0, 0, 1})}},
                     {"", 0, false, {Frame(1, 0, {1, 0, 1, 0, 2})}}});
  }
  return cases;
}

class QuirksTest : public DecoderTest {
 protected:
  Outcome Read(const Bytes& file, const GifQuirks& quirks) {
    decoder->Clear();
    decoder->SetQuirks(quirks);
    Outcome o;
    o.error = Load(file);
    o.fallback_delay = decoder->FallbackDelay();
    o.looping = decoder->Looping();
    o.loop_count = decoder->LoopCount();
    for (int i = 0; i < decoder->FrameCount(); ++i) {
      const TGifImage& f = *decoder->GetFrame(i);
      o.frames.push_back(Frame(f.ImageHeight, f.Delay, f.HeldIndices()));
    }
    return o;
  }
};

TEST_F(QuirksTest, EachQuirkReadsItsFileAsTheControlDoesAndOffAsAGeneralDecoderDoes) {
  // Every fast path and placement: held in the run buffer, in place, and
  // straight into the rows.
  const struct {
    lzw::Path word;
    size_t in_place_minimum, run_buffer_limit;
  } paths[] = {{lzw::Path::Fast64, TGifDecoder::kInPlaceMinimum, TGifDecoder::kRunBufferLimit},
               {lzw::Path::Fast32, TGifDecoder::kInPlaceMinimum, TGifDecoder::kRunBufferLimit},
               {lzw::Path::Fast64, 0, TGifDecoder::kRunBufferLimit},
               {lzw::Path::Fast32, 0, TGifDecoder::kRunBufferLimit},
               {lzw::Path::Fast64, SIZE_MAX, 0},
               {lzw::Path::Fast32, SIZE_MAX, 0}};
  for (const QuirkCase& c : Cases()) {
    for (const auto& path : paths) {
      SCOPED_TRACE(std::string(c.what) + ", path " + std::to_string(&path - paths));
      decoder->SetDecoding(path.word);
      decoder->SetInPlaceMinimum(path.in_place_minimum);
      decoder->SetRunBufferLimit(path.run_buffer_limit);
      EXPECT_EQ(Read(c.file, kClassicQuirks), c.kept);
      GifQuirks off = kClassicQuirks;
      off.*c.quirk = false;
      EXPECT_EQ(Read(c.file, off), c.off);
    }
  }
}

}  // namespace
