#include "host/browser/browser_form.h"

#include "host/classic/color_codes.h"

namespace {

// The colour code of no colour at all: what lies beneath shows.
constexpr uint32_t kTransparent = 0;

// What the form's window is created with: visible, no size, inside the
// host's window, so that the panel in it shows nowhere until attached.
TCreateParams HiddenChildOf(TWindowHandle host_window) {
  TCreateParams p;
  p.Caption = "GifForm";
  p.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  p.Parent = host_window;
  return p;
}

}  // namespace

TBrowserForm::TBrowserForm(TWindowHandle host_window, TGoneHandler window_gone) {
  const TWindowGoneHandler gone = [this, window_gone] { window_gone(this); };
  // Nothing is posted to the form: no message of its own to handle.
  window_ = CreateFormWindow(HiddenChildOf(host_window), [](TMessage&) {});
  window_->OnWindowGone(gone);
  panel_ = CreatePanelWindow(window_->Handle(), clBtnFace);
  panel_->OnWindowGone(gone);
  gif_ = std::make_unique<TBrowserGif>();
  gif_->SetParent(panel_.get());
}

TBrowserForm::~TBrowserForm() {
  gif_.reset();  // stops its timer, frees its frames and canvas
  panel_.reset();  // wherever the host has attached it
  window_.reset();
}

void TBrowserForm::SetBackground(uint32_t color_code) {
  if (const auto value = ColorOfCode(color_code)) gif_->SetColor(*value);
  if (color_code == kTransparent) gif_->SetTransparent();
}

void TBrowserForm::Load(const std::string& name) { gif_->LoadGif(name); }

void TBrowserForm::MoveTo(int left, int top) { panel_->SetBounds(left, top, gif_->ScreenWidth(), gif_->ScreenHeight()); }
