/*
 * Turns playback into a list of differences. A file is loaded into a Play and run for one pass,
 * whose callback checks each step's frame number, timer and pixels against a Compositor over the
 * expected animation. Findings gather in one Comparison, which Alike judges and Describe puts into
 * words. The file builder at the end supplies a case with too many colours for one table.
 */
#include "tests/gifprep/browser_match.h"

#include <cstdlib>

#include "tools/gifwriter/lzw_fast_encode.h"
#include "tools/play/play.h"

namespace gifpreptest {

// MeanError is not consulted: a single differing pixel is enough for false. Callers that accept
// near colours look at Error and Problems instead.
bool Comparison::Alike() const {
  if (Error || !Problems.empty()) return false;
  for (long d : Differing)
    if (d != 0) return false;
  return true;
}

// Empty when Alike holds. Problems are given in full, differing steps only up to five.
std::string Comparison::Describe() const {
  std::string out;
  if (Error) out += "refused: " + *Error + "\n";
  for (const std::string& p : Problems) out += p + "\n";
  int listed = 0;
  for (size_t k = 0; k < Differing.size() && listed < 5; ++k)
    if (Differing[k] != 0) {
      out += "step " + std::to_string(k) + ": " + std::to_string(Differing[k]) + " pixels differ\n";
      ++listed;
    }
  return out;
}

uint32_t PageRgb(TColor color) {
  return PackedRgb(ColorToRGB(color));
}

Comparison CompareWithBrowser(const gifwriter::Bytes& gif, const reference::Animation& browser, TColor color) {
  Comparison result;
  Play play({.Color = color});
  const uint32_t page = PageRgb(color);
  if (!play.LoadFromMemory(gif.data(), gif.size())) {
    result.Error = play.Error();
    return result;
  }
  const int frames = static_cast<int>(browser.Frames.size());
  reference::Compositor screens(browser);
  play.OnePass([&] {
    const int step = result.Steps++;
    const int frame = step < frames ? step : 0;
    // Returns before Show is asked for a frame that does not exist. Such steps come last, so entry
    // k of Differing still belongs to step k.
    if (frames == 0 || step > frames) {
      result.Problems.push_back("step " + std::to_string(step) + " is one too many");
      return;
    }
    if (play.Control().FrameIndex() != frame)
      result.Problems.push_back("step " + std::to_string(step) + " shows frame " +
                                std::to_string(play.Control().FrameIndex()));
    // The closing return to frame 0 and single-frame files are exempt from the timing check.
    if (frames > 1 && step < frames && play.Control().TimerInterval() != browser.Frames[static_cast<size_t>(frame)].ShownMs)
      result.Problems.push_back("frame " + std::to_string(frame) + " stays " +
                                std::to_string(play.Control().TimerInterval()) + " ms, not " +
                                std::to_string(browser.Frames[static_cast<size_t>(frame)].ShownMs));
    const std::vector<uint32_t> expected = reference::OverPage(screens.Show(static_cast<size_t>(frame)), page);
    const memory::Pixels& shown = play.Image();
    long differing = 0;
    double error = 0;
    if (shown.Data.size() != expected.size()) {
      differing = static_cast<long>(expected.size());
    } else {
      for (size_t i = 0; i < expected.size(); ++i) {
        const uint32_t e = expected[i];
        const TColor s = shown.Data[i];
        const int dr = std::abs(int(RedOf(s)) - int(e >> 16 & 255));
        const int dg = std::abs(int(GreenOf(s)) - int(e >> 8 & 255));
        const int db = std::abs(int(BlueOf(s)) - int(e & 255));
        // A pixel counts once however many channels differ: differences of 3, 0 and 6 add 1 here
        // and 9 to the error.
        differing += (dr | dg | db) != 0;
        error += dr + dg + db;
      }
      error /= 3.0 * static_cast<double>(expected.size() ? expected.size() : 1);
    }
    result.Differing.push_back(differing);
    result.MeanError.push_back(error);
  });
  // Three frames make four steps, one frame makes one, none makes none.
  const int expected_steps = frames > 1 ? frames + 1 : frames;
  if (result.Steps != expected_steps)
    result.Problems.push_back(std::to_string(result.Steps) + " steps, not " + std::to_string(expected_steps));
  return result;
}

gifwriter::GifBuilder MoreColoursThanATable() {
  std::vector<gifwriter::Rgb> table;
  for (int i = 0; i < 256; ++i)
    table.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  std::vector<uint8_t> all(512);
  // Pixels 256 to 511 repeat indices 0 to 255: pixel 300 gets 12 + 32 = 44.
  for (int i = 0; i < 512; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 32 + i / 32 % 8 * 32);
  // Index 2 is frame 1's transparent one, so only the corners change. The colours they cover
  // remain visible at pixels 256 and 255, which keeps the total at 258.
  std::vector<uint8_t> corners(512, 2);
  corners.front() = 0;
  corners.back() = 1;
  gifwriter::GifBuilder gif;
  gif.Header().Screen(32, 16, 7, 0, table).Looping(0).GraphicControl(0, 20).Image(0, 0, 32, 16, all, 8);
  gif.GraphicControl(0x01, 20, 2).Descriptor(0, 0, 32, 16, 0x81).ColorTable(1, {{255, 255, 0}, {0, 255, 255}});
  gif.ImageData(2, gifwriter::LzwEncodeFast(corners.data(), corners.size(), 2)).Trailer();
  return gif;
}

}  // namespace gifpreptest
