#include "tools/gifinfo/frame_report.h"

#include <zlib.h>

#include <cstdio>
#include <sstream>

#include "gif/block_flags.h"

std::string FrameCrc32(const TGifImage& frame) {
  const std::vector<uint8_t> indices = frame.HeldIndices();
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB - 1 bytes per call; a frame buffer is smaller.
  crc = crc32(crc, indices.data(), static_cast<uInt>(indices.size()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc & 0xFFFFFFFFul);
  return hex;
}

nlohmann::ordered_json ReportJson(const TAnimatedGif& control, const std::optional<std::string>& error) {
  nlohmann::ordered_json report;
  report["version"] = control.Version();
  report["width"] = control.ScreenInfo().ScreenWidth;
  report["height"] = control.ScreenInfo().ScreenHeight;
  report["background_index"] = control.ScreenInfo().BackgroundIndex;
  report["global_colors"] = control.GlobalColorCount();
  report["looping"] = control.Looping();
  report["fallback_delay"] = control.FallbackDelay();
  nlohmann::ordered_json comments = nlohmann::ordered_json::array();
  for (const std::string& line : control.Comment().Lines())
    comments.push_back(line);
  report["comments"] = comments;
  nlohmann::ordered_json frames = nlohmann::ordered_json::array();
  for (int i = 0; i < control.FrameCount(); ++i) {
    const TGifImage& f = *control.GetFrame(i);
    nlohmann::ordered_json frame;
    frame["left"] = f.ImageLeft;
    frame["top"] = f.ImageTop;
    frame["width"] = f.ImageWidth;
    frame["height"] = f.ImageHeight;
    frame["interlaced"] = f.Interlaced;
    frame["delay"] = f.Delay;
    frame["transparent"] = (f.ControlBlock.ControlFlags & kControlTransparent) != 0;
    frame["transparent_index"] = f.ControlBlock.TransparentIndex;
    frame["local_colors"] = f.LocalColorCount;
    frame["uses_global_colors"] = f.UsesGlobalColors;
    frame["crc32"] = FrameCrc32(f);
    frames.push_back(frame);
  }
  report["frames"] = frames;
  if (error) report["error"] = *error;
  return report;
}

std::string ReportText(const TAnimatedGif& control, const std::optional<std::string>& error) {
  std::ostringstream out;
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
        << ((f.ControlBlock.ControlFlags & kControlTransparent) ? ", transparent" : "")
        << (f.Interlaced ? ", interlaced" : "");
    if (f.UsesGlobalColors)
      out << ", global colours";
    else
      out << ", " << f.LocalColorCount << " local colours";
    out << ", crc32 " << FrameCrc32(f) << "\n";
  }
  if (error) out << "error           " << *error << "\n";
  return out.str();
}
