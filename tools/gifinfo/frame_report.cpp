#include "tools/gifinfo/frame_report.h"

#include <zlib.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "gif/browser/browser_frames.h"

std::string FrameCrc32(const TGifImage& frame) {
  // The held indices top row first, as HeldIndices() gives them, read in
  // place: a copy of a frame as large as the screen would double what the
  // report takes.
  uLong crc = crc32(0L, Z_NULL, 0);
  if (frame.Pixels != nullptr)
    for (int y = frame.BufferRows() - 1; y >= 0; --y)
      crc = crc32(crc, frame.Pixels + size_t{frame.RowStride()} * static_cast<size_t>(y),
                  static_cast<uInt>(frame.BufferColumns()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc & 0xFFFFFFFFul);
  return hex;
}

namespace {

std::string Dumped(const nlohmann::ordered_json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The keys both reports' frame objects start with, as nlohmann's dump
// indents them: the frame's place and whether it is interlaced.
void WritePlace(std::ostream& out, const TGifImage& f) {
  out << "      \"left\": " << f.ImageLeft << ",\n"
      << "      \"top\": " << f.ImageTop << ",\n"
      << "      \"width\": " << f.ImageWidth << ",\n"
      << "      \"height\": " << f.ImageHeight << ",\n"
      << "      \"interlaced\": " << (f.Interlaced ? "true" : "false") << ",\n";
}

// A frame's object as nlohmann's dump indents it inside the report's
// "frames" array. Its values are numbers, booleans and hex digits, which
// need no escaping; written by hand because a million frames through a
// JSON tree each take most of the report's time.
std::string FrameJsonText(const TGifImage& f) {
  const auto boolean = [](bool b) { return b ? "true" : "false"; };
  std::ostringstream out;
  out << "    {\n";
  WritePlace(out, f);
  out << "      \"delay\": " << f.Delay << ",\n"
      << "      \"transparent\": " << boolean(f.Keyed()) << ",\n"
      << "      \"transparent_index\": " << int{f.ControlBlock.TransparentIndex} << ",\n"
      << "      \"local_colors\": " << f.LocalColorCount << ",\n"
      << "      \"uses_global_colors\": " << boolean(f.UsesGlobalColors) << ",\n"
      << "      \"crc32\": \"" << FrameCrc32(f) << "\"\n"
      << "    }";
  return out.str();
}

// The object as one dump would write it, the head's keys and then the
// frames, a frame at a time, and the error if any: a tree of a million
// frames would take gigabytes.
void WriteWithFrames(std::ostream& out, const nlohmann::ordered_json& head, int frames,
                     const std::function<std::string(int)>& frame_text, const std::optional<std::string>& error) {
  std::string text = Dumped(head);
  text.resize(text.size() - 2);  // "\n}"
  out << text << ",\n  \"frames\": [";
  for (int i = 0; i < frames; ++i) out << (i == 0 ? "\n" : ",\n") << frame_text(i);
  out << (frames > 0 ? "\n  ]" : "]");
  if (error) out << ",\n  \"error\": " << Dumped(*error);
  out << "\n}";
}

}  // namespace

void WriteReportJson(std::ostream& out, const TAnimatedGif& control, const std::optional<std::string>& error) {
  nlohmann::ordered_json head;
  head["version"] = control.Version();
  head["width"] = control.ScreenInfo().ScreenWidth;
  head["height"] = control.ScreenInfo().ScreenHeight;
  head["background_index"] = control.ScreenInfo().BackgroundIndex;
  head["global_colors"] = control.GlobalColorCount();
  head["looping"] = control.Looping();
  head["fallback_delay"] = control.FallbackDelay();
  nlohmann::ordered_json comments = nlohmann::ordered_json::array();
  for (const std::string& line : control.Comment().Lines())
    comments.push_back(line);
  head["comments"] = comments;
  WriteWithFrames(
      out, head, control.FrameCount(), [&](int i) { return FrameJsonText(*control.GetFrame(i)); }, error);
}

void WriteReportText(std::ostream& out, const TAnimatedGif& control, const std::optional<std::string>& error) {
  const TScreenInfo& s = control.ScreenInfo();
  out << "version         GIF" << control.Version() << "\n"
      << "logical screen  " << s.ScreenWidth << " x " << s.ScreenHeight << ", background index "
      << int{s.BackgroundIndex} << "\n"
      << "global colours  " << control.GlobalColorCount() << "\n"
      << "looping         " << (control.Looping() ? "yes" : "no") << ", fallback delay "
      << control.FallbackDelay() << " ms\n";
  for (const std::string& line : control.Comment().Lines()) out << "comment         " << line << "\n";
  out << "frames          " << control.FrameCount() << "\n";
  for (int i = 0; i < control.FrameCount(); ++i) {
    const TGifImage& f = *control.GetFrame(i);
    out << "  frame " << i << ": " << f.ImageWidth << " x " << f.ImageHeight << " at " << f.ImageLeft
        << "," << f.ImageTop << ", delay " << f.Delay << " ms"
        << (f.Keyed() ? ", transparent" : "")
        << (f.Interlaced ? ", interlaced" : "");
    if (f.UsesGlobalColors)
      out << ", global colours";
    else
      out << ", " << f.LocalColorCount << " local colours";
    out << ", crc32 " << FrameCrc32(f) << "\n";
  }
  if (error) out << "error           " << *error << "\n";
}

void WriteBrowserReportJson(std::ostream& out, const TBrowserGif& control, const std::optional<std::string>& error) {
  const TGifDecoder& decoder = control.Decoder();
  nlohmann::ordered_json head;
  head["version"] = decoder.Version();
  head["screen_width"] = decoder.ScreenInfo().ScreenWidth;
  head["screen_height"] = decoder.ScreenInfo().ScreenHeight;
  head["width"] = control.ScreenWidth();
  head["height"] = control.ScreenHeight();
  head["loop_count"] = decoder.LoopCount() >= 0 ? nlohmann::ordered_json(decoder.LoopCount()) : nlohmann::ordered_json();
  head["passes"] = control.Passes();
  static const char* const kDisposals[] = {"none", "keep", "background", "previous"};
  WriteWithFrames(
      out, head, control.FrameCount(),
      [&](int i) {
        const TGifImage& f = *decoder.GetFrame(i);
        const TBrowserFrameView v = BrowserViewOf(f);
        std::ostringstream frame;
        frame << "    {\n";
        WritePlace(frame, f);
        frame << "      \"disposal\": \"" << kDisposals[static_cast<int>(v.Dispose)] << "\",\n"
              << "      \"transparent_index\": " << v.TransparentIndex << ",\n"
              << "      \"delay_cs\": " << f.ControlBlock.DelayTime << ",\n"
              << "      \"delay_ms\": " << BrowserDelayMs(f.ControlBlock.DelayTime) << ",\n"
              << "      \"complete\": " << (v.PlacedRows >= v.Height ? "true" : "false") << "\n"
              << "    }";
        return frame.str();
      },
      error);
}
