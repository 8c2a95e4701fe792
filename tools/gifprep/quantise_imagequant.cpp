// Quantising with libimagequant (the native build).
#include <libimagequant.h>

#include <memory>

#include "tools/gifprep/prep.h"
#include "tools/gifprep/quantise.h"

namespace gifprep {
namespace {

using reference::Rgba;

// Only an alpha of zero counts as page; a pixel of any other alpha is treated as opaque from here
// on.
constexpr bool IsPage(Rgba p) { return (p >> 24) == 0; }

// One deleter serves the three handle types: the overload for the pointer's type picks the
// matching destroy call, also when a PrepError unwinds.
struct LiqFree {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

}  // namespace

void Quantise(std::vector<Rgba>& pixels, int width, int height) {
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const Rgba p = pixels[i];
    // Rgba holds alpha in its top byte, then red, green and blue, while the library reads bytes in
    // the order R, G, B, A: 0xFF102030 becomes 10 20 30 FF.
    rgba[4 * i] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = IsPage(p) ? 0 : 255;
  }
  std::unique_ptr<liq_attr, LiqFree> attr(liq_attr_create());
  if (!attr) throw PrepError("libimagequant could not start");
  // With page pixels the quantiser keeps one transparent entry of its own:
  // that entry becomes the key.
  liq_set_max_colors(attr.get(), 256);
  // The image refers to rgba's memory without copying it, so rgba must stay unchanged and outlive
  // the image.
  std::unique_ptr<liq_image, LiqFree> image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
  if (!image) throw PrepError("libimagequant could not take the image");
  liq_result* raw_result = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw_result) != LIQ_OK)
    throw PrepError("libimagequant could not quantise a frame");
  std::unique_ptr<liq_result, LiqFree> result(raw_result);
  liq_set_dithering_level(result.get(), 1.0f);
  std::vector<uint8_t> indices(pixels.size());
  if (liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) != LIQ_OK)
    throw PrepError("libimagequant could not remap a frame");
  // Read after the remapping, which may still refine the palette. It belongs to result, which must
  // live while it is used.
  const liq_palette& palette = *liq_get_palette(result.get());
  // An opaque pixel that landed on a translucent entry takes the nearest
  // opaque one instead, so that only page pixels become page.
  std::vector<Rgba> colors(palette.count);
  for (unsigned k = 0; k < palette.count; ++k) {
    const liq_color c = palette.entries[k];
    // Any entry not fully opaque becomes 0, which IsPage recognises below.
    colors[k] = c.a == 255 ? (0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b) : 0;
  }
  auto nearest_opaque = [&](Rgba p) {
    Rgba best = 0;
    // -1 means no opaque entry has been found yet; if that stays so, the pixel keeps its own
    // colour.
    long best_distance = -1;
    for (Rgba c : colors) {
      if (IsPage(c)) continue;
      const long dr = long((c >> 16) & 255) - long((p >> 16) & 255);
      const long dg = long((c >> 8) & 255) - long((p >> 8) & 255);
      const long db = long(c & 255) - long(p & 255);
      const long d = dr * dr + dg * dg + db * db;
      // Squared distance, the earlier entry winning a tie: 0x102030 to 0x132430 gives 9 + 16 + 0 =
      // 25.
      if (best_distance < 0 || d < best_distance) best = c, best_distance = d;
    }
    return best_distance < 0 ? p : best;
  };
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (IsPage(pixels[i])) continue;
    const Rgba c = colors[indices[i]];
    pixels[i] = IsPage(c) ? nearest_opaque(pixels[i]) : c;
  }
}

const char* const kQuantiser = "to the colours one table holds, dithered";

}  // namespace gifprep
