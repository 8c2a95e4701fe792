/*
 * Judges a GIF by setting two sets of recorded frames side by side. CompareFile gathers Chromium's
 * side from frames.json and raw RGBA files, and ours from steps.json, its PNGs and a fresh
 * BrowserPlay run, then pairs the frames by position. Both sides become 0x00RRGGBB pictures over
 * the same checkerboard, so plain equality of pixels decides. NameReasons comes last, since it
 * turns the finished counts into sentences with the block facts from ReadGifFacts. ComparisonTable
 * only formats and sums results that are already complete.
 */
#include "tools/chromium_frames/compare.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "tools/play/browser_play.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing file gives null and malformed text a discarded value. Neither is an object or an
// array, which is what the callers test for, so both cases read as no data.
nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// An image as 0x00RRGGBB values, top row first.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};

// Asks stb_image for 3 channels whatever the file holds, so any alpha is dropped and transparency
// must already be drawn as the checkerboard. The buffer belongs to stb_image and has to go back
// through stbi_image_free once copied.
std::optional<Picture> ReadPng(const fs::path& path) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 3);
  if (!data) return std::nullopt;
  Picture p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * static_cast<size_t>(h))};
  for (size_t i = 0; i < p.Pixels.size(); ++i)
    p.Pixels[i] = uint32_t{data[3 * i]} << 16 | uint32_t{data[3 * i + 1]} << 8 | data[3 * i + 2];
  stbi_image_free(data);
  return p;
}

// Chromium's RGBA over the checkerboard that gifinfo shows colour 0 over:
// a transparent pixel compares as transparent. (An opaque pixel of the
// board's own colour, where ours is transparent, would pass unseen.)
std::optional<Picture> ReadRgbaOverBoard(const fs::path& path, int w, int h) {
  const std::vector<uint8_t> rgba = ReadBytes(path);
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  // The raw file carries no size of its own, so its length is the only check on w and h. A 2 x 2
  // picture needs exactly 16 bytes.
  if (rgba.size() != 4 * count) return std::nullopt;
  Picture p{w, h, Checkerboard(w, h)};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = rgba[4 * i + 3];
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t under = p.Pixels[i] >> (16 - 8 * c) & 0xFF;
      // Adding 127 before dividing by 255 rounds to the nearest value. Colour 200 at alpha 128
      // over 100 gives (25600 + 12700 + 127) / 255 = 150. Alpha 255 returns the colour and alpha 0
      // the board exactly, which the transparency counts depend on.
      out = out << 8 | (rgba[4 * i + static_cast<size_t>(c)] * a + under * (255 - a) + 127) / 255;
    }
    p.Pixels[i] = out;
  }
  return p;
}

// Makes two passes: the first over Chromium's whole canvas for what lies past ours, the second
// over the area both cover. Pictures of different widths have different row lengths, so each is
// indexed with its own width.
FrameComparison ComparePictures(int frame, const Picture& chromium, const Picture& ours) {
  FrameComparison c;
  c.Frame = frame;
  const int w = std::min(chromium.Width, ours.Width), h = std::min(chromium.Height, ours.Height);
  const std::vector<uint32_t> board = Checkerboard(chromium.Width, chromium.Height);
  for (int y = 0; y < chromium.Height; ++y)
    for (int x = 0; x < chromium.Width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(chromium.Width) + static_cast<size_t>(x);
      c.OpaqueOutside += (x >= ours.Width || y >= ours.Height) && chromium.Pixels[i] != board[i];
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(chromium.Width) + static_cast<size_t>(x);
      const uint32_t theirs = chromium.Pixels[i];
      const uint32_t mine = ours.Pixels[static_cast<size_t>(y) * static_cast<size_t>(ours.Width) + static_cast<size_t>(x)];
      if (theirs != mine) {
        ++c.DifferingPixels;
        c.ChromiumTransparent += theirs == board[i];
        c.OursTransparent += mine == board[i];
        // Rows run from the top down, so the first hit fixes FirstRow and the latest one leaves
        // LastRow.
        if (c.FirstRow < 0) c.FirstRow = y;
        c.LastRow = y;
      }
    }
  return c;
}

// Passes from the ImageDecoder's repetitionCount: the times played after the
// first, "forever" for a file that loops for ever.
std::optional<int> ChromiumPasses(const nlohmann::json& count) {
  // 0 stands for endless play, as in OurPasses, so the two can be compared directly.
  if (count.is_string() && count == "forever") return 0;
  // Repetitions leave out the first play: 0 becomes 1 pass and 2 becomes 3. Any other kind of
  // value stays unset and prints as a question mark.
  if (count.is_number_integer()) return count.get<int>() + 1;
  return std::nullopt;
}

// Needs r complete, with counts, canvases, passes and frames filled in. Agrees() does not look at
// Reasons, so adding a text here cannot change the verdict.
void NameReasons(const GifFacts& facts, FileComparison& r) {
  if (!r.ChromiumError.empty()) r.Reasons.push_back("Chromium cannot decode it: " + r.ChromiumError);
  if (!r.CanvasAgrees()) {
    std::ostringstream s;
    s << "canvas " << r.ChromiumWidth << " x " << r.ChromiumHeight << " (<img> " << r.NaturalWidth << " x "
      << r.NaturalHeight << "), ours " << r.OurWidth << " x " << r.OurHeight;
    // Only the first frame is tested against the screen. One of 8 x 6 at 2,1 on a 6 x 4 screen
    // reaches column 10 and is named.
    if (!facts.Frames.empty()) {
      const GifFacts::Frame& f = facts.Frames[0];
      if (f.Left + f.Width > facts.ScreenWidth || f.Top + f.Height > facts.ScreenHeight)
        s << ": first frame larger than the screen (" << f.Width << " x " << f.Height << " at " << f.Left << ","
          << f.Top << " on " << facts.ScreenWidth << " x " << facts.ScreenHeight << ")";
    }
    r.Reasons.push_back(s.str());
  }
  // PassesAgree() is true unless both sides have two frames or more, so a still picture gets no
  // line about passes.
  if (!r.PassesAgree()) {
    auto passes = [](std::optional<int> p) {
      return !p ? std::string("?") : *p == 0 ? std::string("forever") : std::to_string(*p);
    };
    std::string s = "passes " + passes(r.ChromiumPasses) + ", ours " + passes(r.OurPasses);
    // A single looping block explains nothing, so counts are listed only from two blocks on, as
    // they stand in the file: 2 then 5 gives "(counts 2 5)".
    if (facts.LoopCounts.size() > 1) {
      s += ": several looping blocks (counts";
      for (int n : facts.LoopCounts) s += " " + std::to_string(n);
      s += ")";
    }
    r.Reasons.push_back(s);
  }
  for (const FrameComparison& c : r.Frames) {
    if (c.OpaqueOutside)
      r.Reasons.push_back("frame " + std::to_string(c.Frame) + ": Chromium shows " + std::to_string(c.OpaqueOutside) +
                          " opaque pixels past our canvas");
    // Comes after the test for opaque pixels outside, because a frame can match in the shared area
    // and still reach past our canvas.
    if (c.DifferingPixels == 0) continue;
    std::ostringstream s;
    s << "frame " << c.Frame << ": " << c.DifferingPixels << " pixels differ in rows " << c.FirstRow << "-"
      << c.LastRow << " (transparent: Chromium's " << c.ChromiumTransparent << ", ours " << c.OursTransparent << ")";
    // FromImg has to be asked first: a picture taken from the <img> is marked partial as well and
    // would otherwise get the other text.
    if (c.FromImg) s << " (Chromium's from the <img>: the ImageDecoder calls the frame undecodable)";
    else if (c.ChromiumPartial) s << " (the ImageDecoder had only part of it)";
    // Frames are matched to the file's image blocks by position, and the block walk may have
    // stopped before this one.
    if (c.Frame < static_cast<int>(facts.Frames.size())) {
      const GifFacts::Frame& f = facts.Frames[static_cast<size_t>(c.Frame)];
      if (f.BrokenOff && f.Interlaced) s << ": truncated interlaced frame";
      else if (f.BrokenOff) s << ": truncated frame";
      if (f.MinCodeSize < 2) s << ": minimum code size " << f.MinCodeSize;
    }
    r.Reasons.push_back(s.str());
  }
  if (r.ChromiumFrames != r.OurFrames) {
    std::ostringstream s;
    s << "frames " << r.ChromiumFrames << ", ours " << r.OurFrames;
    for (size_t i = 0; i < facts.Frames.size(); ++i)
      if (facts.Frames[i].MinCodeSize < 2) s << ": frame " << i << " has minimum code size " << facts.Frames[i].MinCodeSize;
    r.Reasons.push_back(s.str());
  }
  for (const std::string& d : r.DurationDifferences) r.Reasons.push_back("duration of " + d);
  // Only a note: ImgDiffers plays no part in Agrees(), so it is printed just for files that differ
  // in something else.
  if (r.ImgDiffers) r.Reasons.push_back("note: the <img>'s first frame is not the ImageDecoder's");
}

}  // namespace

// Walks the blocks with one cursor, at, which the lambdas share. Whatever stops the walk, the
// facts gathered so far are returned.
GifFacts ReadGifFacts(const std::vector<uint8_t>& file) {
  GifFacts facts;
  size_t at = 0;
  // Asked before bytes are read at the cursor, since a truncated file is an expected input here.
  auto has = [&](size_t n) { return at + n <= file.size(); };
  // GIF stores words low byte first: 0x2C 0x01 is 300.
  auto word = [&](size_t i) { return file[i] | file[i + 1] << 8; };
  // Bytes taken by a colour table: bit 7 says there is one, the low three bits its size. Low bits
  // of 1 give 3 << 2 = 12 bytes, for 4 colours.
  auto table = [](uint8_t flags) { return (flags & 0x80) ? size_t{3} << ((flags & 7) + 1) : size_t{0}; };
  // Sub-blocks from at; false when the file ends inside them.
  auto skip_sub_blocks = [&]() {
    while (has(1)) {
      const size_t n = file[at++];
      if (n == 0) return true;
      if (!has(n)) break;
      at += n;
    }
    // Moving the cursor to the end makes the next has(1) fail, so the outer loop stops too after
    // an image has been recorded.
    at = file.size();
    return false;
  };
  // The 6-byte signature and the 7-byte screen descriptor. A shorter file leaves the facts at zero
  // and empty.
  if (!has(13)) return facts;
  facts.ScreenWidth = word(6);
  facts.ScreenHeight = word(8);
  at = 13 + table(file[10]);
  while (has(1)) {
    const uint8_t introducer = file[at++];
    if (introducer == 0x21) {
      if (!has(1)) break;
      const uint8_t label = file[at++];
      // NETSCAPE2.0 / ANIMEXTS1.0: an 11-byte identifier, then 3 bytes, 1 and the count.
      if (label == 0xFF && has(16) && file[at] == 11 && file[at + 12] == 3 && file[at + 13] == 1 &&
          (std::equal(file.begin() + static_cast<long>(at) + 1, file.begin() + static_cast<long>(at) + 12,
                      "NETSCAPE2.0") ||
           std::equal(file.begin() + static_cast<long>(at) + 1, file.begin() + static_cast<long>(at) + 12,
                      "ANIMEXTS1.0")))
        facts.LoopCounts.push_back(word(at + 14));
      // The cursor still stands on the first length byte, even after a count was read, so a
      // looping block is skipped like any other extension.
      if (!skip_sub_blocks()) break;
    } else if (introducer == 0x2C) {
      if (!has(9)) break;
      GifFacts::Frame f{word(at), word(at + 2), word(at + 4), word(at + 6), (file[at + 8] & 0x40) != 0};
      at += 9 + table(file[at + 8]);
      // Set before the data are looked at, so a file that ends in the local colour table or before
      // the code size also counts as broken off.
      f.BrokenOff = true;
      if (has(1)) {
        f.MinCodeSize = file[at++];
        f.BrokenOff = !skip_sub_blocks();
      }
      // A broken frame is kept as well, since it is one NameReasons has to explain.
      facts.Frames.push_back(f);
    } else {
      break;  // the trailer, or no block at all
    }
  }
  return facts;
}

// Looks only at the shared area. Agrees() also wants no opaque pixels outside it, so a file can
// have all its frames equal here and still differ.
int FileComparison::EqualFrames() const {
  return static_cast<int>(std::count_if(Frames.begin(), Frames.end(),
                                        [](const FrameComparison& f) { return f.DifferingPixels == 0; }));
}

// With no frames on either side the test over Frames holds for the empty list, and a file neither
// shows counts as agreeing.
bool FileComparison::Agrees() const {
  const bool frames_equal = std::all_of(Frames.begin(), Frames.end(), [](const FrameComparison& f) {
    return f.DifferingPixels == 0 && f.OpaqueOutside == 0;
  });
  return ChromiumFrames == OurFrames && frames_equal && DurationsAgreeing == DurationsCompared && CanvasAgrees() &&
         PassesAgree();
}

// Collects our side even when Chromium's is missing, so the table can still show our counts. The
// GIF at path is read for its passes and delays and again for its block facts; the pictures come
// from the two key folders.
FileComparison CompareFile(const std::string& key, const std::string& path, const std::string& chromium_dir,
                           const std::string& ours_dir) {
  FileComparison r;
  r.Key = key;
  r.Path = path;
  const fs::path chromium = fs::path(chromium_dir) / key, ours = fs::path(ours_dir) / key;

  const nlohmann::json frames = ReadJson(chromium / "frames.json");
  if (!frames.is_object()) {
    r.ChromiumError = "no frames.json";
  } else {
    r.ChromiumError = frames.value("error", "");
    r.NaturalWidth = frames.value("natural_width", 0);
    r.NaturalHeight = frames.value("natural_height", 0);
    if (frames.contains("repetition_count")) r.ChromiumPasses = ChromiumPasses(frames["repetition_count"]);
  }

  // What ShowGif plays: the loop count, and the delay of the pass's last
  // frame, which no later step of steps.json dates. A file it refuses it
  // does not show at all.
  BrowserPlay play;
  play.Load(path);
  std::map<int, int> delays;
  if (play.Error()) {
    r.OursError = *play.Error();
  } else {
    r.OurPasses = play.Control().Passes();
    // emplace keeps the first delay seen for a frame index, should the same index come round
    // again.
    play.OnePass([&] { delays.emplace(play.Control().FrameIndex(), play.Control().FrameDelay()); });
  }

  // The first pass of gifinfo's steps: up to frame 0 shown again.
  const nlohmann::json steps = r.OursError.empty() ? ReadJson(ours / "steps.json") : nlohmann::json();
  std::vector<std::pair<int, Picture>> our_frames;
  std::vector<int64_t> times;
  if (steps.is_array()) {
    for (const nlohmann::json& step : steps) {
      const int frame = step.value("frame", -1);
      // The repeated frame 0 adds its time but no picture, which closes the last frame's duration.
      // Steps 0, 1, 0 at 0, 100 and 300 ms give two frames lasting 100 and 200 ms.
      if (!our_frames.empty() && frame == 0) {
        times.push_back(step.value("time", int64_t{0}));
        break;
      }
      const std::optional<Picture> picture = ReadPng(ours / step.value("file", ""));
      // An unreadable picture ends the pass before its time is added, so times and pictures stay
      // in step.
      if (!picture) break;
      our_frames.emplace_back(frame, *picture);
      times.push_back(step.value("time", int64_t{0}));
    }
  }
  r.OurFrames = static_cast<int>(our_frames.size());
  if (!our_frames.empty()) {
    r.OurWidth = our_frames[0].second.Width;
    r.OurHeight = our_frames[0].second.Height;
  }

  // Chromium's frames: the ImageDecoder's, and where it gave no first frame
  // (data it calls undecodable, which the <img> still shows as far as they
  // go), the <img>'s.
  struct ChromiumFrame {
    // Empty when the pixels could not be read at the stated size. Such a frame still counts as one
    // of Chromium's but is not compared.
    std::optional<Picture> Shown;
    bool Partial = false, FromImg = false;
    double DurationMs = 0;
  };
  std::vector<ChromiumFrame> chromium_frames;
  std::optional<Picture> img;
  if (frames.is_object()) {
    if (frames.contains("img_file") && frames["img_file"].is_string())
      img = ReadRgbaOverBoard(chromium / frames["img_file"].get<std::string>(), r.NaturalWidth, r.NaturalHeight);
    for (const nlohmann::json& cf : frames.value("frames", nlohmann::json::array())) {
      ChromiumFrame f;
      if (cf["file"].is_string())
        f.Shown = ReadRgbaOverBoard(chromium / cf["file"].get<std::string>(), cf.value("width", 0), cf.value("height", 0));
      f.Partial = cf.value("partial", false);
      f.DurationMs = cf.value("duration_ms", 0.0);
      chromium_frames.push_back(std::move(f));
    }
  }
  if (chromium_frames.empty() && img && r.ChromiumError.empty()) {
    chromium_frames.push_back({img, true, true, 0});
  } else if (!chromium_frames.empty() && img && chromium_frames[0].Shown) {
    const Picture& first = *chromium_frames[0].Shown;
    r.ImgDiffers = first.Width != img->Width || first.Height != img->Height || first.Pixels != img->Pixels;
  }
  // Set before the loop below, because Animated() reads both frame counts to decide whether
  // durations are compared.
  r.ChromiumFrames = static_cast<int>(chromium_frames.size());
  if (!chromium_frames.empty() && chromium_frames[0].Shown) {
    r.ChromiumWidth = chromium_frames[0].Shown->Width;
    r.ChromiumHeight = chromium_frames[0].Shown->Height;
  }

  // Stops at the shorter list. Surplus frames on one side show up only as a difference in the
  // frame counts.
  for (size_t i = 0; i < chromium_frames.size() && i < our_frames.size(); ++i) {
    const ChromiumFrame& cf = chromium_frames[i];
    const int frame = static_cast<int>(i);
    if (cf.Shown) {
      FrameComparison c = ComparePictures(frame, *cf.Shown, our_frames[i].second);
      c.ChromiumPartial = cf.Partial;
      c.FromImg = cf.FromImg;
      r.Frames.push_back(c);
    }
    // A frame the data broke off in has no duration of its own in Chromium.
    if (cf.Partial || !r.Animated()) continue;
    const int raw_ms = static_cast<int>(cf.DurationMs + 0.5);
    // Applied after rounding to whole milliseconds: 0 and 10 become 100, while 20 stays 20.
    const int chromium_ms = raw_ms <= 10 ? 100 : raw_ms;
    // Stays -1 when neither a following step nor a recorded delay dates the frame. No Chromium
    // duration equals it, so it counts as a difference.
    int ours_ms = -1;
    if (i + 1 < times.size())
      ours_ms = static_cast<int>(times[i + 1] - times[i]);
    else if (delays.count(our_frames[i].first))
      ours_ms = delays[our_frames[i].first];
    ++r.DurationsCompared;
    r.RawDurationsAgreeing += raw_ms == ours_ms;
    if (chromium_ms == ours_ms)
      ++r.DurationsAgreeing;
    else
      r.DurationDifferences.push_back("frame " + std::to_string(frame) + ": " + std::to_string(chromium_ms) +
                                      " ms (reported " + std::to_string(raw_ms) + "), ours " + std::to_string(ours_ms) +
                                      " ms");
  }
  NameReasons(ReadGifFacts(ReadBytes(path)), r);
  return r;
}

// One loop prints the rows and adds up the totals, a second lists the files that do not agree.
std::string ComparisonTable(const std::vector<FileComparison>& files) {
  std::ostringstream out;
  char line[512];
  std::snprintf(line, sizeof line, "%-48s %7s %7s %7s %9s %9s %15s  %s\n", "file", "frames", "equal", "differ",
                "durations", "passes", "canvas", "pixels differing per frame");
  out << line;
  int frames = 0, equal = 0, differing = 0, compared = 0, agreeing = 0, raw_agreeing = 0, passes = 0, canvases = 0;
  int agree = 0, animated = 0;
  int chromium_frames = 0, our_frames = 0;
  for (const FileComparison& f : files) {
    // Both columns count only paired frames with pixels on each side, so their sum can be less
    // than either frame count.
    const int eq = f.EqualFrames(), diff = static_cast<int>(f.Frames.size()) - eq;
    std::string per_frame;
    for (const FrameComparison& c : f.Frames)
      if (c.DifferingPixels) per_frame += " " + std::to_string(c.Frame) + ":" + std::to_string(c.DifferingPixels);
    auto p = [](std::optional<int> n) { return !n ? std::string("?") : *n == 0 ? std::string("inf") : std::to_string(*n); };
    const std::string frame_counts = std::to_string(f.ChromiumFrames) + "/" + std::to_string(f.OurFrames);
    const std::string durations = std::to_string(f.DurationsAgreeing) + "/" + std::to_string(f.DurationsCompared);
    const std::string pass_text = f.Animated() ? p(f.ChromiumPasses) + "/" + p(f.OurPasses) : std::string("-");
    const std::string canvas = f.CanvasAgrees() ? std::string("same")
                                                : std::to_string(f.ChromiumWidth) + "x" + std::to_string(f.ChromiumHeight) +
                                                      "/" + std::to_string(f.OurWidth) + "x" +
                                                      std::to_string(f.OurHeight);
    std::snprintf(line, sizeof line, "%-48s %7s %7d %7d %9s %9s %15s %s\n", f.Key.c_str(), frame_counts.c_str(), eq, diff,
                  durations.c_str(), pass_text.c_str(), canvas.c_str(), per_frame.c_str());
    out << line;
    frames += static_cast<int>(f.Frames.size());
    equal += eq;
    differing += diff;
    compared += f.DurationsCompared;
    agreeing += f.DurationsAgreeing;
    raw_agreeing += f.RawDurationsAgreeing;
    animated += f.Animated();
    // PassesAgree() is also true for still pictures. Without the Animated() test they would be
    // counted and could exceed the number of animations.
    passes += f.Animated() && f.PassesAgree();
    canvases += f.CanvasAgrees();
    agree += f.Agrees();
    chromium_frames += f.ChromiumFrames;
    our_frames += f.OurFrames;
  }
  const int n = static_cast<int>(files.size());
  out << "\n(frames: Chromium's/ours; equal, differ: of the frames both show, in the area both canvases cover;\n"
         " durations: agreeing/compared, as an <img> plays Chromium's; passes: Chromium's/ours, inf for ever,\n"
         " - for a still picture; canvas: Chromium's/ours where they differ)\n";
  out << "files " << n << ", agreeing in everything " << agree << "\n";
  out << "frames: Chromium " << chromium_frames << ", ours " << our_frames << "; compared " << frames << ", equal "
      << equal << ", differing " << differing << "\n";
  out << "durations agreeing " << agreeing << " of " << compared << " (as the ImageDecoder reports them: "
      << raw_agreeing << ")\n";
  out << "passes agreeing " << passes << " of " << animated << " animations\n";
  out << "canvas sizes agreeing " << canvases << " of " << n << "\n";
  bool any = false;
  for (const FileComparison& f : files) {
    if (f.Agrees()) continue;
    // The heading waits for the first differing file, so a full match prints none.
    if (!any) out << "\ndiffering files:\n";
    any = true;
    out << f.Key << " (" << f.Path << ")\n";
    if (!f.OursError.empty()) out << "  ours: load error: " << f.OursError << "\n";
    for (const std::string& reason : f.Reasons) out << "  " << reason << "\n";
  }
  return out.str();
}
