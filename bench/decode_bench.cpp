// Load speed of our loader against libgif's DGifSlurp, both from memory,
// interleaved in one run so that both see the same machine.
//
//   decode_bench [--straightforward] [CORPUS_DIR] [SECONDS_PER_FILE]
//
// --straightforward times the reference decoding path instead of the fast one.
// Prints "FILE ours_ms libgif_ms ratio" per file (ratio = libgif / ours, the
// median of each), then "geomean ratio R".
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif/animated_gif.h"
#include "gif/gif_image.h"
#include "platform/memory/memory_platform.h"

namespace {

const char* const kFiles[] = {"harvesters.gif", "hibiscus.regular.gif", "gifplayer-muybridge.gif",
                              "bricks-dither.gif", "muybridge.gif"};

struct Buffer {
  const std::vector<uint8_t>* data;
  size_t pos;
};

int ReadFromBuffer(GifFileType* gif, GifByteType* out, int n) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  const size_t k = std::min(static_cast<size_t>(n), b->data->size() - b->pos);
  std::memcpy(out, b->data->data() + b->pos, k);
  b->pos += k;
  return static_cast<int>(k);
}

bool LoadWithLibgif(const std::vector<uint8_t>& data) {
  Buffer b{&data, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&b, ReadFromBuffer, &error);
  if (gif == nullptr) return false;
  const bool ok = DGifSlurp(gif) == GIF_OK;
  DGifCloseFile(gif, &error);
  return ok;
}

// Our load ends in the error it raised, or "".
std::string LoadWithOurs(TAnimatedGif& control, const std::vector<uint8_t>& data) {
  try {
    control.LoadGifFromMemory("bench.gif", data.data(), data.size());
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

template <class F>
double Milliseconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--straightforward") {
    UseStraightforwardDecoding(true);
    args.erase(args.begin());
  }
  const std::string dir = args.size() > 0 ? args[0] : GIFSTAGE_CORPUS_DIR;
  const double budget_ms = 1000.0 * (args.size() > 1 ? std::atof(args[1].c_str()) : 2.0);
  double log_sum = 0;
  int counted = 0;
  for (const char* name : kFiles) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) {
      std::printf("%s missing\n", name);
      continue;
    }
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TAnimatedGif control;
    const std::string our_error = LoadWithOurs(control, data);
    const bool libgif_ok = LoadWithLibgif(data);
    std::vector<double> ours, theirs;
    double spent = 0;
    while ((spent < budget_ms || ours.size() < 5) && ours.size() < 10000) {
      const double a = Milliseconds([&] { LoadWithOurs(control, data); });
      const double b = Milliseconds([&] { LoadWithLibgif(data); });
      ours.push_back(a);
      theirs.push_back(b);
      spent += a + b;
    }
    const double o = Median(ours), t = Median(theirs);
    std::printf("%s %.3f %.3f %.2f", name, o, t, t / o);
    if (!our_error.empty()) {
      std::printf("  (not counted: our load stops with \"%s\")", our_error.c_str());
    } else if (!libgif_ok) {
      std::printf("  (not counted: libgif fails)");
    } else {
      log_sum += std::log(t / o);
      ++counted;
    }
    std::printf("\n");
  }
  std::printf("geomean ratio %.2f\n", counted ? std::exp(log_sum / counted) : 0.0);
  return 0;
}
