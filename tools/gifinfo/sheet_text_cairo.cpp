// The sheet's words through cairo's text API, in DejaVu Sans.
#include <cairo.h>

#include "tools/gifinfo/sheet_text.h"

#if defined(__SANITIZE_ADDRESS__)
#define GIFSTAGE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GIFSTAGE_LEAK_CHECKED 1
#endif
#endif
#ifdef GIFSTAGE_LEAK_CHECKED
// fontconfig, which cairo's text goes through, never frees some of the
// configuration it parses; the sanitized builds are not to report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

constexpr const char* kFont = "DejaVu Sans";

class CairoText final : public SheetText {
 public:
  int Width(const std::string& text, double size) override {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return static_cast<int>(extents.x_advance + 1);
  }

  void Draw(std::vector<uint32_t>& pixels, int width, int height, int x, int y, const std::string& text,
            double size) override {
    // The pixels as cairo's RGB24, whose rows of 4-byte pixels need no padding.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, width, height, width * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
  }
};

}  // namespace

std::unique_ptr<SheetText> MakeSheetText() { return std::make_unique<CairoText>(); }
