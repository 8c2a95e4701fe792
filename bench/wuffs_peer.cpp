// The fair comparison its authors describe: every frame decoded to indices
// (INDEXED__BGRA_BINARY, blend SRC) into one canvas of width x height
// indices plus the 1024-byte palette, with the work buffer decode_frame asks
// for. The decoder and both buffers are made and freed per load, as our
// loader makes its frames per load.
#include "bench/wuffs_peer.h"

#include <cstdlib>
#include <memory>

#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include "wuffs-v0.3.c"

namespace bench {

namespace {
struct FreeDecoder {
  void operator()(wuffs_gif__decoder* d) const { std::free(d); }
};
}  // namespace

PeerLoad WuffsLoad(const uint8_t* data, size_t size) {
  PeerLoad result;
  std::unique_ptr<wuffs_gif__decoder, FreeDecoder> decoder(wuffs_gif__decoder__alloc());
  if (!decoder) {
    result.Error = "out of memory";
    return result;
  }
  // Wuffs reads through a mutable pointer type but does not write the source.
  wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader(const_cast<uint8_t*>(data), size, true);
  wuffs_base__image_config image{};
  wuffs_base__status status = wuffs_gif__decoder__decode_image_config(decoder.get(), &image, &source);
  if (!wuffs_base__status__is_ok(&status)) {
    result.Error = status.repr;
    return result;
  }
  const uint32_t width = wuffs_base__pixel_config__width(&image.pixcfg);
  const uint32_t height = wuffs_base__pixel_config__height(&image.pixcfg);
  wuffs_base__pixel_config__set(&image.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, width, height);
  const size_t canvas_size = size_t{width} * height + 1024;
  std::unique_ptr<uint8_t[]> canvas(new uint8_t[canvas_size]);
  wuffs_base__pixel_buffer pixels;
  status = wuffs_base__pixel_buffer__set_from_slice(&pixels, &image.pixcfg,
                                                    wuffs_base__make_slice_u8(canvas.get(), canvas_size));
  if (!wuffs_base__status__is_ok(&status)) {
    result.Error = status.repr;
    return result;
  }
  const size_t work_size = static_cast<size_t>(wuffs_gif__decoder__workbuf_len(decoder.get()).max_incl);
  std::unique_ptr<uint8_t[]> work(new uint8_t[work_size > 0 ? work_size : 1]);
  for (;;) {
    wuffs_base__frame_config frame{};
    status = wuffs_gif__decoder__decode_frame_config(decoder.get(), &frame, &source);
    if (status.repr == wuffs_base__note__end_of_data) break;
    if (!wuffs_base__status__is_ok(&status)) {
      result.Error = status.repr;
      break;
    }
    status = wuffs_gif__decoder__decode_frame(decoder.get(), &pixels, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                              wuffs_base__make_slice_u8(work.get(), work_size), nullptr);
    if (!wuffs_base__status__is_ok(&status)) {
      result.Error = status.repr;
      break;
    }
    ++result.Frames;
  }
  return result;
}

}  // namespace bench
