#include "host/classic/main_form.h"

#include <algorithm>

#include "host/classic/host_state.h"
#include "platform/application.h"

namespace {

// The form's description, as designed: the form's own properties, then Panel
// as its child, then AnimatedGif as the panel's. (Font, scaling and the
// panel's 3-D and tab settings concern windows that never show and are not
// kept.)
struct TFormDescription {
  int Left = 200, Top = 108;
  const char* Caption = "MainForm";  // BorderStyle bsSingle
  int ClientWidth = 492, ClientHeight = 273;
  bool Visible = true;
  TRect PanelBounds{0, 0, 0, 0};  // BevelOuter bvNone: no border
  TRect AnimatedGifBounds{0, 0, 0, 0};
  TColor AnimatedGifColor = clBtnFace;
};
constexpr TFormDescription kMainForm;

// The application object's forms, in creation order.
std::vector<TMainForm*>& Forms() {
  static std::vector<TMainForm*> forms;
  return forms;
}
}  // namespace

TMainForm::TMainForm()
    : left_(kMainForm.Left),
      top_(kMainForm.Top),
      width_(kMainForm.ClientWidth),
      height_(kMainForm.ClientHeight) {
  Forms().push_back(this);
  try {
    FormCreate();
  } catch (...) {
    HandleCurrentException();  // shown; the form is still completed and shown
  }
  try {
    // Visible: the window is created with its parameters and shown, with
    // the panel and the control in it.
    window_ = CreateFormWindow(CreateParams(), [this](TMessage& m) { FormMessage(m); });
    window_->OnWindowGone([this] { WindowGone(); });
    panel_ = CreatePanelWindow(window_->Handle(), clBtnFace);
    panel_->OnWindowGone([this] { WindowGone(); });
    const TRect& p = kMainForm.PanelBounds;
    panel_->SetBounds(p.Left, p.Top, p.Width(), p.Height());
    animated_gif_ = std::make_unique<TAnimatedGif>();
    animated_gif_->SetParent(panel_.get());
    const TRect& g = kMainForm.AnimatedGifBounds;
    animated_gif_->SetBounds(g.Left, g.Top, g.Width(), g.Height());
    animated_gif_->SetColor(kMainForm.AnimatedGifColor);
  } catch (...) {
    Forms().erase(std::find(Forms().begin(), Forms().end(), this));
    animated_gif_.reset();
    panel_.reset();
    window_.reset();
    throw;
  }
}

TMainForm::~TMainForm() {
  auto it = std::find(Forms().begin(), Forms().end(), this);
  if (it != Forms().end()) Forms().erase(it);
  HostState.Forget(this);
  animated_gif_.reset();  // stops its timer, frees its frames
  panel_.reset();         // wherever ObjAttach has put its window
  window_.reset();
}

void TMainForm::FormCreate() {
  width_ = 0;
  height_ = 0;
}

TCreateParams TMainForm::CreateParams() const {
  // What a form with a single border and a caption gets, then the two
  // changes: the host's window as parent, and WS_CHILD.
  TCreateParams p;
  p.Caption = kMainForm.Caption;
  p.Style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPSIBLINGS;
  if (kMainForm.Visible) p.Style |= WS_VISIBLE;
  p.ExStyle = WS_EX_WINDOWEDGE;
  p.X = left_;
  p.Y = top_;
  p.Width = width_;
  p.Height = height_;
  p.Parent = HostState.HostWindow;
  p.Style |= WS_CHILD;
  return p;
}

void TMainForm::Release() { window_->Post(CM_RELEASE, 0, 0); }

void TMainForm::FormMessage(TMessage& message) {
  if (message.Msg == CM_RELEASE) delete this;
}

bool TMainForm::Loading() const { return HostState.LoadingForm == this; }

void TMainForm::WindowGone() {
  // Its timer and frames go at once, not when the library unloads. A form
  // still loading is destroyed by its display once the load returns.
  if (Loading())
    CancelLoad();
  else
    delete this;
}

bool TMainForm::IsLive(const TMainForm* form) {
  return form != nullptr && std::find(Forms().begin(), Forms().end(), form) != Forms().end();
}

void TMainForm::DestroyAll() {
  while (!Forms().empty()) delete Forms().back();
}
