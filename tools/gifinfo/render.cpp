#include "tools/gifinfo/render.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tools/imageio/png_writer.h"
#include "tools/play/play.h"

RenderResult RenderAnimation(const std::string& file, const std::string& dir, TColor background) {
  Play play({.Color = background});
  RenderResult result;
  play.Load(file);
  result.error = play.Error();

  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  play.OnePass([&] {
    char name[32];
    std::snprintf(name, sizeof name, "step-%03d.png", result.steps++);
    const memory::Pixels& image = play.Image();
    WritePng(dir + "/" + name, image.Width, image.Height, image.Data.data(), image.Width);
    steps.push_back({{"file", name}, {"frame", play.Control().FrameIndex()}, {"time", play.Elapsed()}});
  });
  std::ofstream(dir + "/steps.json") << steps.dump(2) << "\n";
  return result;
}
