/*
 * Turns C calls into work on the shared table GifSlots and on the forms it owns. ShowGif goes
 * straight to the table, as there is no id yet; the other calls go through WithGif, which looks
 * the form up by id and runs a small action on it. Exceptions are caught at this layer, since they
 * must not unwind into a caller across the C interface.
 */
#include "host/browser/gif_exports.h"

#include <algorithm>

#include "host/browser/browser_form.h"
#include "host/browser/gif_slots.h"
#include "platform/application.h"

namespace {

// What action answers for the animation shown under id; 0 for an unknown
// id, and for a failure, which the exception display shows.
template <typename Action>
int32_t WithGif(int32_t id, Action action) {
  try {
    TBrowserForm* form = GifSlots.Find(id);
    return form != nullptr ? action(*form) : 0;
  } catch (...) {
    HandleCurrentException();
    return 0;
  }
}

}  // namespace

extern "C" {

int32_t GIFSTAGE_STDCALL ShowGif(uint32_t window_handle, const char* file_name, int32_t left, int32_t top,
                                 uint32_t color) {
  try {
    return GifSlots.Show(window_handle, file_name, left, top, color);
  } catch (...) {
    HandleCurrentException();
    return 0;
  }
}

int32_t GIFSTAGE_STDCALL EraseGif(int32_t id) {
  // The form is left unused: Erase deletes it, so the reference dangles afterwards.
  return WithGif(id, [id](TBrowserForm&) { return GifSlots.Erase(id) ? 1 : 0; });
}

int32_t GIFSTAGE_STDCALL GifExists(int32_t id) {
  // An animation that is shown but not yet attached by the host answers 0, though Find knows it.
  return WithGif(id, [id](TBrowserForm&) { return GifSlots.Attached(id) ? 1 : 0; });
}

int32_t GIFSTAGE_STDCALL PauseGif(int32_t id) {
  return WithGif(id, [](TBrowserForm& form) { return form.Gif().Pause() ? 1 : 0; });
}

int32_t GIFSTAGE_STDCALL ResumeGif(int32_t id) {
  return WithGif(id, [](TBrowserForm& form) { return form.Gif().Resume() ? 1 : 0; });
}

int32_t GIFSTAGE_STDCALL ShowGifFrame(int32_t id, int32_t frame) {
  return WithGif(id, [frame](TBrowserForm& form) { return form.Gif().ShowFrame(frame) ? 1 : 0; });
}

int32_t GIFSTAGE_STDCALL GifFrame(int32_t id) {
  // A negative index is raised to 0, so -1 answers 0, just as an unknown id does.
  return WithGif(id, [](TBrowserForm& form) { return std::max(form.Gif().FrameIndex(), 0); });
}

int32_t GIFSTAGE_STDCALL GifFrameCount(int32_t id) {
  return WithGif(id, [](TBrowserForm& form) { return form.Gif().FrameCount(); });
}

int32_t GIFSTAGE_STDCALL MoveGif(int32_t id, int32_t left, int32_t top) {
  return WithGif(id, [left, top](TBrowserForm& form) {
    form.MoveTo(left, top);
    return 1;
  });
}

}  // extern "C"
