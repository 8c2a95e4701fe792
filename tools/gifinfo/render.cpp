#include "tools/gifinfo/render.h"

#include <cstdio>
#include <functional>
#include <regex>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "tools/common/file_system.h"
#include "tools/imageio/png_writer.h"
#include "tools/play/browser_play.h"
#include "tools/play/play.h"

namespace {

// Takes away what an earlier render wrote into dir: the step files its
// steps.json lists, and steps.json. Nothing else in the folder is touched,
// so that old steps cannot be mistaken for this render's.
void RemoveEarlierSteps(const std::string& dir) {
  // Through the tools' UTF-8 file calls: a folder's name of any kind.
  const std::string listing = dir + "/steps.json";
  std::FILE* in = OpenFile(listing, "r");
  if (!in) return;
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
  std::fclose(in);
  const nlohmann::json old = nlohmann::json::parse(text, nullptr, false);
  static const std::regex kStepName("step-[0-9]{3,}\\.png");
  if (old.is_array())
    for (const auto& step : old)
      if (step.is_object() && step.contains("file") && step["file"].is_string()) {
        const std::string name = step["file"];
        if (std::regex_match(name, kStepName)) RemoveFile(dir + "/" + name);
      }
  RemoveFile(listing);
}

// Writes each step's image as step-NNN.png and, at the end, steps.json.
class StepFiles {
 public:
  explicit StepFiles(const std::string& dir) : dir_(dir) { RemoveEarlierSteps(dir); }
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
  // A refused file shows nothing: no blank step of the screen it names is
  // written (which for a large screen took seconds).
  if (result.error) return result;
  play.OnePass([&] {
    const memory::Pixels& image = play.Image();
    // PNG has no empty image: a screen without rows or columns shows nothing.
    if (image.Width <= 0 || image.Height <= 0) {
      result.note = "the logical screen is " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                    ": it shows nothing, and no step picture is written";
      return;
    }
    steps.Write(image, play.Control().FrameIndex(), play.Elapsed());
  });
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
