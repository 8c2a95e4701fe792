#include "tools/gifinfo/frame_report.h"

#include <zlib.h>

#include <cstdio>
#include <sstream>

#include "gif/block_flags.h"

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

nlohmann::ordered_json FrameJson(const TGifImage& f) {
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
  return frame;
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
  // The object as one dump would write it, a frame at a time: a tree of a
  // million frames would take gigabytes.
  std::string text = Dumped(head);
  text.resize(text.size() - 2);  // "\n}"
  out << text << ",\n  \"frames\": [";
  for (int i = 0; i < control.FrameCount(); ++i) {
    std::string frame = Dumped(FrameJson(*control.GetFrame(i)));
    std::string indented = "    ";
    for (char c : frame) {
      indented += c;
      if (c == '\n') indented += "    ";
    }
    out << (i == 0 ? "\n" : ",\n") << indented;
  }
  out << (control.FrameCount() > 0 ? "\n  ]" : "]");
  if (error) out << ",\n  \"error\": " << Dumped(*error);
  out << "\n}";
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
        << ((f.ControlBlock.ControlFlags & kControlTransparent) ? ", transparent" : "")
        << (f.Interlaced ? ", interlaced" : "");
    if (f.UsesGlobalColors)
      out << ", global colours";
    else
      out << ", " << f.LocalColorCount << " local colours";
    out << ", crc32 " << FrameCrc32(f) << "\n";
  }
  if (error) out << "error           " << *error << "\n";
}
