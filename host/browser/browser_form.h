// TBrowserForm: carries one animation of the browser-rule family into the
// host's window. As the hosting form of DisplayAnimatedGif, it is a
// zero-size child window of the host's window holding a borderless panel,
// which holds the control; nothing shows until the host attaches the panel
// to its object window. Its owner (the slot table) creates and destroys it;
// when the window system destroys its windows, the owner is told.
#pragma once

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
