// Load speed of our decoder and of the control's whole load against the
// peers, all from memory, interleaved in one run so that all see the same
// machine: Wuffs (when built with it) and, natively, libgif's DGifSlurp.
// Ours is timed twice: the decoder alone (TGifDecoder::Read with the
// control's quirks, no observer: no window call at all), and the control's
// real load (TAnimatedGif::LoadGifFromMemory: the bytes copied, the decoder,
// then the busy cursor, the timer and the repaint) on the build's own
// backend: in memory natively, GDI and USER in the i686 build, where each
// window call is a round trip to the Wine server.
//
//   decode_bench [--straightforward] [--only TEXT] [CORPUS_DIR] [SECONDS_PER_FILE]
//
// --straightforward times the reference decoding path instead of the fast one
// (in both of ours); --only keeps the files whose names contain TEXT (for
// profiling one file). Files: the corpus's real images (not the hand-made
// artificial-gif_*), then the generated ones (bench_files.h). Prints per file
// "FILE decode_ms load_ms load/decode", then per peer "peer_ms
// peer/decode peer/load", each time the median of its loads and each
// peer ratio the peer's time over ours (above 1: we are faster); then
// geomean lines. A file our loader refuses is named and skipped; one a
// peer cannot read, or reads to another number of frames, is timed but
// left out of that peer's means.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/wuffs_peer.h"
#include "gif/classic/animated_gif.h"
#include "gif/format/gif_decoder.h"
#include "gif/format/gif_image.h"
#include "platform/application.h"
#include "tests/oracles/straightforward_frame.h"
#include "tools/gifwriter/gif_writer.h"

#ifdef GIFSTAGE_HAVE_LIBGIF
#include <gif_lib.h>
#endif

namespace {

using bench::BenchFile;
using bench::PeerLoad;
using Bytes = std::vector<uint8_t>;

#ifdef GIFSTAGE_HAVE_LIBGIF
struct Buffer {
  const Bytes* data;
  size_t pos;
};

int ReadFromBuffer(GifFileType* gif, GifByteType* out, int n) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  const size_t k = std::min(static_cast<size_t>(n), b->data->size() - b->pos);
  std::memcpy(out, b->data->data() + b->pos, k);
  b->pos += k;
  return static_cast<int>(k);
}

PeerLoad LibgifLoad(const Bytes& data) {
  PeerLoad result;
  Buffer b{&data, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&b, ReadFromBuffer, &error);
  if (gif == nullptr) {
    result.Error = GifErrorString(error);
    return result;
  }
  if (DGifSlurp(gif) != GIF_OK) result.Error = GifErrorString(gif->Error);
  result.Frames = gif->ImageCount;
  DGifCloseFile(gif, &error);
  return result;
}
#endif

// A sum of logarithms of ratios, for a geometric mean.
struct LogMean {
  double Sum = 0;
  int Count = 0;
  void Add(double ratio) {
    Sum += std::log(ratio);
    ++Count;
  }
  double Mean() const { return Count ? std::exp(Sum / Count) : 0.0; }
};

struct Peer {
  const char* Name;
  std::function<PeerLoad(const Bytes&)> Load;
  LogMean OverDecode, OverLoad;
};

std::vector<Peer> Peers() {
  std::vector<Peer> peers;
#ifdef GIFSTAGE_HAVE_WUFFS
  peers.push_back({"wuffs", [](const Bytes& d) { return bench::WuffsLoad(d.data(), d.size()); }, {}, {}});
#endif
#ifdef GIFSTAGE_HAVE_LIBGIF
  peers.push_back({"libgif", LibgifLoad, {}, {}});
#endif
  return peers;
}

// Our load ends in the error it raised, or "".
std::string LoadWithOurs(TAnimatedGif& control, const Bytes& data) {
  try {
    control.LoadGifFromMemory("bench.gif", data.data(), data.size());
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The decoder alone on the same bytes: the control's quirks (the decoder's
// own unless set), no observer, so no repaint, no cursor and no message
// processing; frees the last load's frames first, as the control's load
// does. Ends in the error it raised, or "".
std::string DecodeWithOurs(TGifDecoder& decoder, const Bytes& data) {
  try {
    decoder.Clear();
    decoder.Read(data.data(), data.size());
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

// The corpus's real images, by name; the hand-made edge cases are left out.
std::vector<BenchFile> CorpusFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".gif" && name.rfind("artificial-gif_", 0) != 0) names.push_back(name);
  }
  if (error) std::printf("# no corpus at %s\n", dir.c_str());
  std::sort(names.begin(), names.end());
  std::vector<BenchFile> files;
  for (const std::string& name : names) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    files.push_back({name, Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
  }
  return files;
}

const char* BuildName() {
#if defined(_WIN32)
  return sizeof(void*) == 4 ? "i686, Win32 backend" : "Windows, Win32 backend";
#else
  return sizeof(void*) == 8 ? "native 64-bit, in-memory backend" : "native, in-memory backend";
#endif
}

// Median milliseconds of f over 200 calls.
template <class F>
double MedianOf(F&& f) {
  std::vector<double> times;
  for (int i = 0; i < 200; ++i) times.push_back(Milliseconds(f));
  return Median(times);
}

// What every load of ours costs however small the file: a load of a 1 x 1
// image, of an animation of two such frames, and the platform calls in them
// that no decoder makes (the busy cursor set and reset, and one processing
// of messages, which an interlaced frame makes at the end of each of its
// passes).
void PrintFixedCosts(const std::vector<Peer>& peers) {
  auto tiny_file = [](int frames) {
    gifwriter::GifBuilder b;
    b.Header().Screen(1, 1, 1, 0);
    for (int i = 0; i < frames; ++i) b.GraphicControl(0, 10).Descriptor(0, 0, 1, 1).ImageData(2, gifwriter::LzwEncode({1}, 2));
    return b.Trailer().bytes();
  };
  const Bytes tiny = tiny_file(1), animated = tiny_file(2);
  TAnimatedGif control;
  TGifDecoder decoder;
  std::printf("# fixed costs, medians: a 1 x 1 file, decode %.4f ms, load %.4f ms",
              MedianOf([&] { DecodeWithOurs(decoder, tiny); }), MedianOf([&] { LoadWithOurs(control, tiny); }));
  for (const Peer& p : peers) std::printf(", %s %.4f ms", p.Name, MedianOf([&] { p.Load(tiny); }));
  // An animation also sets its timer, and the next load stops it.
  std::printf("; two such frames, decode %.4f ms, load %.4f ms", MedianOf([&] { DecodeWithOurs(decoder, animated); }),
              MedianOf([&] { LoadWithOurs(control, animated); }));
  for (const Peer& p : peers) std::printf(", %s %.4f ms", p.Name, MedianOf([&] { p.Load(animated); }));
  std::printf("; the busy cursor set and reset %.4f ms; messages processed once %.4f ms\n", MedianOf([] {
                Application().SetCursor(TCursor::crHourGlass);
                Application().SetCursor(TCursor::crDefault);
              }),
              MedianOf([] { Application().ProcessMessages(); }));
}

// The memory a load's frames hold, pixels and image data.
size_t FrameBytes(const TAnimatedGif& control) {
  size_t bytes = 0;
  for (int i = 0; i < control.FrameCount(); ++i)
    bytes += control.GetFrame(i)->PixelBytes() + control.GetFrame(i)->DataBlocks.Size();
  return bytes;
}

// Median milliseconds to take that many bytes of fresh memory and write
// them once, in blocks of 256 KiB: what holding every frame costs a load
// before any decoding, which a decoder that fills one canvas does not pay.
double FreshMemoryMilliseconds(size_t bytes) {
  constexpr size_t kBlock = size_t{256} << 10;
  std::vector<double> times;
  for (int round = 0; round < 7; ++round) {
    times.push_back(Milliseconds([&] {
      std::vector<std::unique_ptr<uint8_t[]>> blocks;
      for (size_t done = 0; done < bytes; done += kBlock) {
        blocks.emplace_back(new uint8_t[kBlock]);
        std::memset(blocks.back().get(), 4, kBlock);
      }
    }));
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool straightforward = false;
  std::string only;
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args[0] == "--straightforward") {
      straightforward = true;
      args.erase(args.begin());
    } else if (args[0] == "--only" && args.size() > 1) {
      only = args[1];
      args.erase(args.begin(), args.begin() + 2);
    } else {
      std::fprintf(stderr, "usage: decode_bench [--straightforward] [--only TEXT] [CORPUS_DIR] [SECONDS_PER_FILE]\n");
      return 2;
    }
  }
  const std::string dir = args.size() > 0 ? args[0] : GIFSTAGE_CORPUS_DIR;
  const double budget_ms = 1000.0 * (args.size() > 1 ? std::atof(args[1].c_str()) : 2.0);

  std::vector<Peer> peers = Peers();
  std::printf("# %s, %s path; medians of interleaved loads, ratio = peer / ours\n", BuildName(),
              straightforward ? "straightforward" : "fast");
  std::printf(
      "# decode: the decoder alone (TGifDecoder::Read, the control's quirks, no window calls); load: the control's "
      "whole load (TAnimatedGif::LoadGifFromMemory)\n");
  std::printf("# file decode_ms load_ms load/decode");
  for (const Peer& p : peers) std::printf(" %s_ms %s/decode %s/load", p.Name, p.Name, p.Name);
  std::printf("\n");

  PrintFixedCosts(peers);

  std::vector<BenchFile> files = CorpusFiles(dir);
  for (BenchFile& f : bench::GeneratedFiles()) files.push_back(std::move(f));
  std::erase_if(files, [&](const BenchFile& f) { return f.Name.find(only) == std::string::npos; });
  LogMean load_over_decode;
  for (const BenchFile& file : files) {
    TAnimatedGif control;
    TGifDecoder decoder;
    if (straightforward) {
      oracle::UseDecoding(control.Decoder(), oracle::Decoding::Straightforward);
      oracle::UseDecoding(decoder, oracle::Decoding::Straightforward);
    }
    const std::string our_error = LoadWithOurs(control, file.Data);
    if (!our_error.empty()) {
      std::printf("%s skipped: our load stops with \"%s\"\n", file.Name.c_str(), our_error.c_str());
      continue;
    }
    const int our_frames = control.FrameCount();
    std::string notes;
    // The same decoder settings, so the same frames: a difference is a
    // fault of the benchmark, shown rather than timed over.
    if (const std::string e = DecodeWithOurs(decoder, file.Data); !e.empty()) {
      notes += "  (the decoder alone stops with \"" + e + "\")";
    } else if (decoder.FrameCount() != our_frames) {
      notes += "  (the decoder alone reads " + std::to_string(decoder.FrameCount()) + " frames, the load " +
               std::to_string(our_frames) + ")";
    }
    if (const size_t held = FrameBytes(control); held >= (size_t{1} << 20)) {
      char text[160];
      std::snprintf(text, sizeof text, "  (its frames hold %.2f MB: fresh memory of that size takes %.3f ms here)",
                    static_cast<double>(held) / 1e6, FreshMemoryMilliseconds(held));
      notes += text;
    }
    std::vector<bool> counted;
    for (const Peer& p : peers) {
      const PeerLoad first = p.Load(file.Data);
      if (!first.Error.empty()) {
        notes += std::string("  (") + p.Name + " stops with \"" + first.Error + "\": not in its mean)";
      } else if (first.Frames != our_frames) {
        notes += std::string("  (") + p.Name + " reads " + std::to_string(first.Frames) + " frames, ours " +
                 std::to_string(our_frames) + ": not in its mean)";
      }
      counted.push_back(first.Error.empty() && first.Frames == our_frames);
    }

    std::vector<double> decodes, loads;
    std::vector<std::vector<double>> theirs(peers.size());
    double spent = 0;
    while ((spent < budget_ms || loads.size() < 5) && loads.size() < 10000) {
      // Which of ours goes first alternates: the second finds the caches
      // warm from the first, the first finds them as the peers left them.
      double d = 0, t = 0;
      if (loads.size() % 2 == 0) {
        d = Milliseconds([&] { DecodeWithOurs(decoder, file.Data); });
        t = Milliseconds([&] { LoadWithOurs(control, file.Data); });
      } else {
        t = Milliseconds([&] { LoadWithOurs(control, file.Data); });
        d = Milliseconds([&] { DecodeWithOurs(decoder, file.Data); });
      }
      decodes.push_back(d);
      loads.push_back(t);
      spent += d + t;
      for (size_t i = 0; i < peers.size(); ++i) {
        const double u = Milliseconds([&] { peers[i].Load(file.Data); });
        theirs[i].push_back(u);
        spent += u;
      }
    }
    const double d = Median(decodes), o = Median(loads);
    std::printf("%s %.3f %.3f %.2f", file.Name.c_str(), d, o, o / d);
    load_over_decode.Add(o / d);
    for (size_t i = 0; i < peers.size(); ++i) {
      const double t = Median(theirs[i]);
      std::printf(" %.3f %.2f %.2f", t, t / d, t / o);
      if (counted[i]) {
        peers[i].OverDecode.Add(t / d);
        peers[i].OverLoad.Add(t / o);
      }
    }
    std::printf("%s\n", notes.c_str());
    std::fflush(stdout);
  }
  std::printf("geomean load/decode %.2f over %d files\n", load_over_decode.Mean(), load_over_decode.Count);
  for (const Peer& p : peers)
    std::printf("geomean %s/decode %.2f, %s/load %.2f, over %d files\n", p.Name, p.OverDecode.Mean(), p.Name,
                p.OverLoad.Mean(), p.OverLoad.Count);
  return 0;
}
