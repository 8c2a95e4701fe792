#include "tools/gifinfo/render.h"

#include <cstdio>
#include <functional>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "tools/imageio/png_writer.h"
#include "tools/play/browser_play.h"
#include "tools/play/play.h"

namespace {

// Writes each step's image as step-NNN.png and, at the end, steps.json.
class StepFiles {
 public:
  explicit StepFiles(const std::string& dir) : dir_(dir) {}
  ~StepFiles() {
    // Text mode, as ever: lines end in CR LF on Windows.
    if (std::FILE* file = OpenFile(dir_ + "/steps.json", "w")) {
      const std::string text = steps_.dump(2) + "\n";
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
  }
  void Write(const memory::Pixels& image, int frame, int64_t time) {
    char name[32];
    std::snprintf(name, sizeof name, "step-%03d.png", count_++);
    WritePng(dir_ + "/" + name, image.Width, image.Height, image.Data.data(), image.Width);
    steps_.push_back({{"file", name}, {"frame", frame}, {"time", time}});
  }
  int Count() const { return count_; }

 private:
  std::string dir_;
  nlohmann::ordered_json steps_ = nlohmann::ordered_json::array();
  int count_ = 0;
};

// Loads the file in the player and writes one pass of it.
template <class Player>
RenderResult RenderWith(Player& play, const std::string& file, const std::string& dir) {
  RenderResult result;
  play.Load(file);
  result.error = play.Error();
  StepFiles steps(dir);
  play.OnePass([&] { steps.Write(play.Image(), play.Control().FrameIndex(), play.Elapsed()); });
  result.steps = steps.Count();
  return result;
}

}  // namespace

RenderResult RenderAnimation(const std::string& file, const std::string& dir, TColor background) {
  Play play({.Color = background});
  return RenderWith(play, file, dir);
}

RenderResult RenderBrowserAnimation(const std::string& file, const std::string& dir,
                                    std::optional<TColor> background) {
  BrowserPlay::Options options;
  if (background)
    options.Color = *background;
  else
    options.Backdrop = Checkerboard;
  BrowserPlay play(options);
  return RenderWith(play, file, dir);
}
