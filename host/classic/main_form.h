// TMainForm: the classic family's hidden form that carries the control into
// the host's window. It is a zero-size child window of HostWindow holding a borderless
// panel, which holds the AnimatedGif control. The application owns every
// form; a form is released by a posted close-and-free request.
#pragma once

#include <memory>
#include <vector>

#include "gif/classic/animated_gif.h"
#include "platform/windowing.h"

class TMainForm {
 public:
  // Builds the form from its description, runs FormCreate and shows it.
  TMainForm();
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // Posts CM_RELEASE to the form's window; the form is destroyed when the
  // message loop delivers it. Release and UnloadFile never reach a form
  // whose control is loading: a display's form becomes the current one only
  // once its load is done.
  void Release();
  // Empties the control's FileName: the animation stops, the frames go.
  void UnloadFile() { animated_gif_->SetFileName(""); }
  // Whether its control is loading (HostState.LoadingForm).
  bool Loading() const;
  // Marks the load in progress as abandoned: the display that runs it then
  // fails and destroys the form.
  void CancelLoad() { load_cancelled_ = true; }
  bool LoadCancelled() const { return load_cancelled_; }

  TPanelWindow& Panel() { return *panel_; }
  TAnimatedGif& AnimatedGif() { return *animated_gif_; }
  TWindowHandle Handle() const { return window_->Handle(); }

  // Forms the application owns and that are not destroyed yet.
  static bool IsLive(const TMainForm* form);
  // Destroys every live form, as the application object does when the
  // library is unloaded.
  static void DestroyAll();

 private:
  void FormCreate();
  TCreateParams CreateParams() const;
  void FormMessage(TMessage& message);
  // The window system destroyed the form's window or the panel's (the
  // host's window went, say): the animation goes with it.
  void WindowGone();

  int left_, top_;
  int width_, height_;  // the outer size; FormCreate makes it 0

  std::unique_ptr<TFormWindow> window_;
  std::unique_ptr<TPanelWindow> panel_;
  std::unique_ptr<TAnimatedGif> animated_gif_;
  bool load_cancelled_ = false;
};
