// TBrowserForm: carries one animation of the browser family into the
// host's window. As the classic family's hosting form (TMainForm), it is a
// zero-size child window of the host's window holding a borderless panel,
// which holds the control; nothing shows until the host attaches the panel
// to its object window. Its owner (the slot table) creates and destroys it;
// when the window system destroys its windows, the owner is told.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gif/browser/browser_gif.h"
#include "platform/windowing.h"

class TBrowserForm {
 public:
  using TGoneHandler = std::function<void(TBrowserForm* form)>;
  TBrowserForm(TWindowHandle host_window, TGoneHandler window_gone);
  ~TBrowserForm();
  TBrowserForm(const TBrowserForm&) = delete;
  TBrowserForm& operator=(const TBrowserForm&) = delete;

  // The background of a ShowGif colour code: 0 transparent (where the
  // canvas is clear the panel's window is not there, and the host's window
  // shows through, whatever it draws), 1 to 16 its colour, another code the
  // control's own.
  void SetBackground(uint32_t color_code);
  // Loads the file into the control, which takes the size of its screen.
  void Load(const std::string& name);
  // The panel at left, top, the size of the animation's screen.
  void MoveTo(int left, int top);
  TRect Bounds() const { return panel_->BoundsRect(); }
  void AttachTo(TWindowHandle window) { panel_->SetParentWindow(window); }

  TBrowserGif& Gif() { return *gif_; }

  // Marks the load in progress as abandoned (its window went meanwhile).
  void CancelLoad() { load_cancelled_ = true; }
  bool LoadCancelled() const { return load_cancelled_; }

 private:
  std::unique_ptr<TFormWindow> window_;
  std::unique_ptr<TPanelWindow> panel_;
  std::unique_ptr<TBrowserGif> gif_;
  bool load_cancelled_ = false;
};
