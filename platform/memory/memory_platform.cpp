/*
 * Plays the window system inside one process. The System singleton holds a record for each window
 * by handle; panels, forms and utility windows create theirs when constructed and drop it when
 * destroyed. A control draws through the Surface its panel hands out into the panel's Pixels, and
 * Seen later layers those images into one picture. Work waits as posted messages, invalid areas
 * and timers until a call such as ProcessMessages, Update or AdvanceClock carries it out. The free
 * functions at the end connect the platform roles to these classes.
 */
#include "platform/memory/memory_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/exceptions.h"
#include "platform/application.h"

namespace memory {

namespace {

WindowInfo InfoOf(WindowInfo::TKind kind, TWindowHandle parent = 0, uint32_t style = 0) {
  WindowInfo info;
  info.Kind = kind;
  info.Parent = parent;
  info.Style = style;
  return info;
}

std::string RectText(const TRect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.Left, r.Top, r.Right, r.Bottom);
  return text;
}

}  // namespace

void Pixels::Resize(int width, int height, TColor fill) {
  // An image larger than a 32-bit process could hold fails as a failed
  // allocation does (a bitmap the display cannot create), before any change.
  constexpr size_t kMaxPixels = size_t{1} << 28;
  // Negative sizes count as zero, and Width and Height take the clamped values, so callers read
  // the real size back from the image.
  const size_t w = static_cast<size_t>(std::max(width, 0)), h = static_cast<size_t>(std::max(height, 0));
  // Dividing instead of multiplying keeps the check itself from overflowing: with h = 2, w may be
  // at most 1 << 27.
  if (h != 0 && w > kMaxPixels / h) throw EOutOfMemory();
  // Every pixel takes the fill colour; nothing of the former image survives a resize.
  Data.assign(w * h, fill);
  Width = static_cast<int>(w);
  Height = static_cast<int>(h);
}

Palette::Palette(const PaletteEntry (&entries)[256]) { std::copy(entries, entries + 256, Entries); }
Palette::~Palette() = default;

void Palette::SetEntries(int start, int count, const PaletteEntry* entries) {
  // Entries that would land past 255 are dropped: start 250 with count 10 writes 250 to 255 and
  // ignores the last four.
  for (int i = 0; i < count && start + i < 256; ++i) Entries[start + i] = entries[i];
}

TColor Palette::ColorOf(int index) const {
  // The mask keeps the lookup inside the table: index 256 reads entry 0.
  const PaletteEntry& e = Entries[index & 0xFF];
  return RGBColor(e.Red, e.Green, e.Blue);
}

// Moves the surface without touching palette_, so a control's palette stays selected from one
// paint to the next.
void Surface::Retarget(int origin_x, int origin_y, TRect clip) {
  origin_x_ = origin_x;
  origin_y_ = origin_y;
  clip_ = clip;
}

void Surface::SelectPalette(TPalette& palette, bool) {
  // Only the address is kept: the palette must outlive its use here, and later SetEntries calls
  // show in the next transfer. The cast relies on palettes coming from this backend's
  // CreatePalette.
  palette_ = &static_cast<Palette&>(palette);
}

void Surface::TransferIndices(const TDibHeader& header, const uint8_t* bits, int x, int y,
                              int width, int height) {
  // The hook runs even when the clip then leaves nothing to draw.
  if (System::Instance().OnTransfer) System::Instance().OnTransfer();
  // Only the part of the block that the clip lets through is visited, and
  // it lies inside the image: each row is written straight.
  const TRect visible = Visible(TRect{x, y, x + width, y + height});
  if (visible.IsEmpty()) return;
  TColor colors[256];
  // Resolving the 256 header indices up front leaves one table lookup per pixel. With no palette
  // selected, every pixel comes out black.
  for (int i = 0; i < 256; ++i) colors[i] = palette_ ? palette_->ColorOf(header.bmiColors[i]) : 0;
  // Rows are bottom-up: memory row j is the block's row height - 1 - j.
  const size_t stride = (static_cast<size_t>(header.biWidth) + 3) & ~size_t{3};
  for (int by = visible.Top; by < visible.Bottom; ++by) {
    // With y = 0 and height = 10, the top row (by = 0) is read from memory row 9. The last term
    // skips the pixels cut off at the left; a width of 5 gives rows 8 bytes apart.
    const uint8_t* row = bits + stride * static_cast<size_t>(y + height - 1 - by) + (visible.Left - x);
    TColor* out = &target_->At(visible.Left + origin_x_, by + origin_y_);
    for (int n = visible.Right - visible.Left; n > 0; --n) *out++ = colors[*row++];
  }
}

// The image height isn't needed, since the caller keeps part inside the image. Source and surface
// share coordinates and both run top row first, so no row is flipped.
void Surface::TransferRgb(const uint32_t* pixels, int width, int, const TRect& part) {
  if (System::Instance().OnTransfer) System::Instance().OnTransfer();
  const TRect visible = Visible(part);
  for (int y = visible.Top; y < visible.Bottom; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    TColor* out = &target_->At(visible.Left + origin_x_, y + origin_y_);
    for (int x = visible.Left; x < visible.Right; ++x) {
      // Red is in bits 16 to 23 here, so each pixel is taken apart and rebuilt in TColor's own
      // order.
      const uint32_t rgb = row[x];
      *out++ = RGBColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
    }
  }
}

// The part of a rectangle (surface coordinates) that drawing can reach.
TRect Surface::Visible(const TRect& r) const {
  // The target's size is read at each call, so a clip set before the image shrank can't lead
  // outside the pixels.
  TRect clip = Intersect(clip_, TRect{0, 0, target_->Width, target_->Height});
  // From image to surface coordinates: a clip starting at column 30 with the origin at 20 starts
  // at 10 on the surface.
  clip = TRect{clip.Left - origin_x_, clip.Top - origin_y_, clip.Right - origin_x_, clip.Bottom - origin_y_};
  return Intersect(r, clip);
}

Panel::Panel(int width, int height, TColor color)
    : handle_(System::Instance().CreateWindowRecord(InfoOf(WindowInfo::TKind::Panel))), color_(color) {
  // The image starts out filled with the panel's colour and nothing is marked invalid, unlike
  // after Resize, which leaves black pixels and a pending repaint.
  pixels_.Resize(width, height, ColorToRGB(color));
  System::Instance().Window(handle_).Bounds = TRect{0, 0, pixels_.Width, pixels_.Height};
  System::Instance().AddPanel(this);
}

namespace {
// A child panel's window, as the window system makes one: not without a parent.
TWindowHandle ChildPanelWindow(TWindowHandle parent) {
  if (!System::Instance().IsWindow(parent)) throw EWindowError();
  return System::Instance().CreateWindowRecord(
      InfoOf(WindowInfo::TKind::Panel, parent, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS));
}
}  // namespace

// If the parent doesn't exist, the exception leaves the initializer list before the panel is
// registered, so there is nothing to undo. A new child panel has no pixels until SetBounds or
// Resize gives it a size.
Panel::Panel(TWindowHandle parent, TColor color) : handle_(ChildPanelWindow(parent)), color_(color) {
  System::Instance().AddPanel(this);
}

Panel::~Panel() {
  // Done here and not in a base destructor, because ControlRemoved must still reach this class's
  // override while canvases_ and region_ exist.
  DetachControls();
  System::Instance().RemovePanel(this);
  System::Instance().DestroyWindowRecord(handle_);
}

void Panel::OnWindowGone(TWindowGoneHandler handler) { System::Instance().SetWindowGone(handle_, std::move(handler)); }

void Panel::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  // A pure move keeps the pixels and asks for no repaint; only a new size starts the image afresh.
  if (width != pixels_.Width || height != pixels_.Height) Resize(width, height);
  // The record may be gone already, when DestroyWindow took the window while this object lived on.
  if (WindowInfo* info = System::Instance().FindWindow(handle_)) info->Bounds = BoundsRect();
}

TRect Panel::BoundsRect() const { return TRect{left_, top_, left_ + pixels_.Width, top_ + pixels_.Height}; }

void Panel::SetParentWindow(TWindowHandle parent) {
  if (WindowInfo* info = System::Instance().FindWindow(handle_)) info->Parent = parent;
  // Raising after the change of parent puts the panel over its new siblings.
  System::Instance().Raise(handle_);
}

void Panel::Resize(int width, int height) {
  pixels_.Resize(width, height, 0);
  // Replaces any smaller pending area: the old pixels are gone, so the whole client area has to be
  // painted.
  invalid_ = TRect{0, 0, pixels_.Width, pixels_.Height};
  if (WindowInfo* info = System::Instance().FindWindow(handle_)) info->Bounds = BoundsRect();
}

void Panel::InvalidateRect(const TRect& area) {
  System::Instance().Log.push_back("Invalidate " + RectText(area));
  // Pending areas merge into the single rectangle invalid_. Clipping to the image first lets
  // PaintPending fill it without further checks.
  invalid_ = Union(invalid_, Intersect(area, TRect{0, 0, pixels_.Width, pixels_.Height}));
}

void Panel::Update() {
  System::Instance().Log.push_back("Update");
  PaintPending();
}

void Panel::PaintPending() {
  if (invalid_.IsEmpty()) return;
  const TRect clip = invalid_;
  // Cleared before painting, so that an area a control invalidates from its own Paint stays
  // pending for a later pass instead of being wiped at the end.
  invalid_ = TRect{};
  const TColor background = ColorToRGB(color_);
  for (int y = clip.Top; y < clip.Bottom; ++y)
    std::fill_n(&pixels_.At(clip.Left, y), clip.Right - clip.Left, background);
  // While this is set, ControlCanvas also clips to paint_clip_, so controls can't draw over parts
  // whose background wasn't refilled. PaintControls catches what a control's Paint throws, so the
  // flag is cleared again below.
  painting_ = true;
  paint_clip_ = clip;
  const std::exception_ptr failure = PaintControls(clip);
  painting_ = false;
  ShowFailure(failure);  // this panel may be gone after it
}

void Panel::ValidateClient() { invalid_ = TRect{}; }

void Panel::SetRegion(const std::vector<TRect>* rects) {
  // Counts calls, not shapes: a null region and one rejected below count too, while the reset in
  // ControlRemoved doesn't.
  ++region_changes_;
  if (rects == nullptr) {
    region_.reset();
    return;
  }
  for (size_t i = 0; i < rects->size(); ++i) {
    const TRect& r = (*rects)[i];
    if (r.IsEmpty()) throw Exception("an empty rectangle in a window region");
    if (i == 0) continue;
    const TRect& p = (*rects)[i - 1];
    // With rows 0 to 5, a rectangle over columns 0 to 10 may be followed by one starting at column
    // 12. One starting at column 10 touches it and is refused, as its top lies above the previous
    // bottom. A next rectangle starting at row 5 opens a new band.
    const bool same_band = r.Top == p.Top && r.Bottom == p.Bottom && r.Left > p.Right;
    if (!same_band && r.Top < p.Bottom) throw Exception("a window region's rectangles out of order");
  }
  // Stored only after every rectangle has passed, so a refused region leaves the former one in
  // force. An empty list is kept as a region that shows nothing, unlike null, which makes the
  // window whole.
  region_ = *rects;
}

bool Panel::Shows(int x, int y) const {
  if (!region_) return true;
  // The rectangles are in bands from the top: those above y end before it.
  for (const TRect& r : *region_) {
    if (r.Top > y) break;
    if (y < r.Bottom && x >= r.Left && x < r.Right) return true;
  }
  return false;
}

void Panel::ControlRemoved(TGraphicControl& control) {
  // The map is keyed by address: a stale entry would hand a later control at the same address this
  // one's surface and palette. References from ControlCanvas end here.
  canvases_.erase(&control);
  region_.reset();
}

// Returns one lasting surface per control, re-aimed at each call, so its palette persists while
// origin and clip follow the control's present bounds. The clip is in panel coordinates, as
// Surface expects.
TSurface& Panel::ControlCanvas(TGraphicControl& control) {
  TRect clip = Intersect(control.BoundsRect(), TRect{0, 0, pixels_.Width, pixels_.Height});
  if (painting_) clip = Intersect(clip, paint_clip_);
  std::unique_ptr<Surface>& canvas = canvases_[&control];
  if (!canvas)
    canvas = std::make_unique<Surface>(pixels_, control.Left(), control.Top(), clip);
  else
    canvas->Retarget(control.Left(), control.Top(), clip);
  return *canvas;
}

System& System::Instance() {
  static System system;
  return system;
}

void System::Reset() {
  Log.clear();
  Sent.clear();
  ModulePath = "gifstage.u32";
  // Windows returns its own list of handles, so erasing records inside the loop is fine. Panels,
  // forms and utility windows keep their records, which belong to their owners, and the handle
  // counter runs on, so old handles never match new windows.
  for (TWindowHandle host : Windows(WindowInfo::TKind::Host)) DestroyWindowRecord(host);
  ShownExceptions.clear();
  Cursor = TCursor::crDefault;
  OnProcessMessages = nullptr;
  OnTransfer = nullptr;
  OnException = nullptr;
  WindowPixels.clear();
  DefaultResult = 0;
  TickLatency = 0;
  posted_.clear();
  SystemColors.clear();
  now_ = 0;
}

void System::ProcessMessages() {
  Log.push_back("ProcessMessages");
  if (OnProcessMessages) OnProcessMessages();
  // Posted messages first, then paints: the order in which a message loop
  // takes them.
  while (!posted_.empty()) {
    // Taken off the queue before it runs, because the message may post others or call
    // ProcessMessages itself; a nested call then finds only what is left. Messages posted
    // meanwhile still run in this call.
    auto message = std::move(posted_.front());
    posted_.erase(posted_.begin());
    message();
  }
  PaintPending();
}

// Walks a copy because a paint may create or destroy panels. Membership is tested before
// NeedsPaint, so a destroyed panel's pointer is never followed. It is one pass: a panel
// invalidated after its turn waits for the next call.
void System::PaintPending() {
  for (Panel* panel : std::vector<Panel*>(panels_))
    if (std::find(panels_.begin(), panels_.end(), panel) != panels_.end() && panel->NeedsPaint())
      panel->PaintPending();
}

void System::ShowException(const std::exception& error) {
  Log.push_back(std::string("Exception ") + error.what());
  ShownExceptions.push_back(error.what());
  // Runs last, so the hook already finds the exception in Log and ShownExceptions.
  if (OnException) OnException();
}

void System::SetCursor(TCursor cursor) {
  Cursor = cursor;
  Log.push_back(cursor == TCursor::crHourGlass ? "Cursor HourGlass" : "Cursor Default");
}

void System::Post(std::function<void()> message) { posted_.push_back(std::move(message)); }

void System::RemovePanel(Panel* panel) {
  panels_.erase(std::remove(panels_.begin(), panels_.end(), panel), panels_.end());
}

void System::RemoveTimerWindow(UtilityWindow* window) {
  timer_windows_.erase(std::remove(timer_windows_.begin(), timer_windows_.end(), window), timer_windows_.end());
}

TWindowHandle System::CreateWindowRecord(const WindowInfo& info, TWindowProc procedure) {
  const TWindowHandle handle = next_handle_++;
  windows_by_handle_[handle] = WindowRecord{info, std::move(procedure), nullptr};
  // New windows count downwards and raised ones upwards from one shared counter. The first window
  // gets -1 and the second -2, beneath it; raising the second then gives it 3, over both.
  windows_by_handle_[handle].Info.Stack = -next_stack_++;
  return handle;
}

void System::Raise(TWindowHandle window) {
  if (WindowInfo* info = FindWindow(window)) info->Stack = next_stack_++;
}

// The owner's way out: unlike DestroyWindow, it calls no Gone handler and leaves child windows
// alone. An unknown handle does nothing.
void System::DestroyWindowRecord(TWindowHandle window) { windows_by_handle_.erase(window); }

void System::SetWindowGone(TWindowHandle window, TWindowGoneHandler handler) {
  auto it = windows_by_handle_.find(window);
  if (it != windows_by_handle_.end()) it->second.Gone = std::move(handler);
}

void System::DestroyWindow(TWindowHandle window) {
  // The list grows while it is walked by index, which puts each parent before its children. It is
  // complete before any handler runs, so handlers can't disturb the search.
  std::vector<TWindowHandle> tree{window};
  for (size_t i = 0; i < tree.size(); ++i)
    for (TWindowHandle child : Children(tree[i])) tree.push_back(child);
  for (TWindowHandle handle : tree) {
    auto it = windows_by_handle_.find(handle);
    if (it == windows_by_handle_.end()) continue;  // its owner destroyed it meanwhile
    // The handler is moved out because erasing the record would destroy it. The record goes first,
    // so the handler finds the window gone, and an owner that destroys its object there erases
    // nothing twice.
    const TWindowGoneHandler gone = std::move(it->second.Gone);
    windows_by_handle_.erase(it);
    if (gone) gone();
  }
}

// For callers to whom a missing window is an error; FindWindow serves those that expect it.
WindowInfo& System::Window(TWindowHandle window) {
  WindowInfo* info = FindWindow(window);
  if (info == nullptr) throw Exception("no window " + std::to_string(window));
  return *info;
}

WindowInfo* System::FindWindow(TWindowHandle window) {
  auto it = windows_by_handle_.find(window);
  return it == windows_by_handle_.end() ? nullptr : &it->second.Info;
}

std::vector<TWindowHandle> System::Windows(std::optional<WindowInfo::TKind> kind) const {
  std::vector<TWindowHandle> out;
  // The map is sorted by handle and handles only count up, which gives creation order.
  for (const auto& [handle, record] : windows_by_handle_)
    if (!kind || record.Info.Kind == *kind) out.push_back(handle);
  return out;
}

std::vector<TWindowHandle> System::Children(TWindowHandle parent) const {
  std::vector<TWindowHandle> out;
  for (const auto& [handle, record] : windows_by_handle_)
    if (record.Info.Parent == parent) out.push_back(handle);
  return out;
}

TWindowHandle System::CreateHostWindow(TWindowProc procedure) {
  return CreateWindowRecord(InfoOf(WindowInfo::TKind::Host), std::move(procedure));
}

intptr_t System::SendToWindow(TWindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // Recorded before the lookup, so messages to destroyed windows appear in Sent too. A window
  // without a procedure, such as a panel, answers 0.
  Sent.push_back(SentMessage{window, message, wparam, lparam});
  auto it = windows_by_handle_.find(window);
  if (it == windows_by_handle_.end() || !it->second.Procedure) return 0;
  TWindowProc procedure = it->second.Procedure;  // the call may destroy the window
  return procedure(message, wparam, lparam);
}

void System::PostToWindow(TWindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Post([this, window, message, wparam, lparam] {
    // The window is looked up when the message is dispatched, not when it is posted, so a window
    // destroyed in between gets nothing. Posted messages are not entered in Sent.
    auto it = windows_by_handle_.find(window);
    if (it == windows_by_handle_.end() || !it->second.Procedure) return;
    TWindowProc procedure = it->second.Procedure;
    procedure(message, wparam, lparam);
  });
}

FormWindow::FormWindow(const TCreateParams& p, TMessageHandler handler) : handler_(std::move(handler)) {
  // As the window system does: a child of a window that does not exist is
  // not created.
  System& system = System::Instance();
  // Only a WS_CHILD window needs a live parent; for other styles the parent handle is stored
  // unchecked.
  if ((p.Style & WS_CHILD) != 0 && !system.IsWindow(p.Parent)) throw EWindowError();
  WindowInfo info = InfoOf(WindowInfo::TKind::Form, p.Parent, p.Style);
  info.Bounds = TRect{p.X, p.Y, p.X + p.Width, p.Y + p.Height};
  info.Caption = p.Caption;
  info.ExStyle = p.ExStyle;
  // The procedure holds this object's address, so the record must not outlive it: the destructor
  // erases it, and messages still queued then find no window.
  handle_ = system.CreateWindowRecord(
      info,
      [this](uint32_t message, uintptr_t wparam, intptr_t lparam) {
        return DeliverMessage(handler_, message, wparam, lparam);
      });
}

FormWindow::~FormWindow() { System::Instance().DestroyWindowRecord(handle_); }

void FormWindow::OnWindowGone(TWindowGoneHandler handler) {
  System::Instance().SetWindowGone(handle_, std::move(handler));
}

const Panel* System::FindPanel(TWindowHandle window) const {
  for (const Panel* panel : panels_)
    if (panel->Handle() == window) return panel;
  return nullptr;
}

const Pixels* System::WindowImage(TWindowHandle window) const {
  // A panel's own image wins over a WindowPixels entry under the same handle.
  if (const Panel* panel = FindPanel(window)) return &panel->Image();
  const auto it = WindowPixels.find(window);
  return it != WindowPixels.end() ? &it->second : nullptr;
}

std::vector<uint32_t> System::Seen(TWindowHandle window, const TRect& area) const {
  // Starts all black, which is what parts of area outside every image keep. For area 10,20,14,22,
  // the pixel at (11, 21) lands at index 1 * 4 + 1 = 5.
  std::vector<uint32_t> out(static_cast<size_t>(std::max(area.Width(), 0)) * static_cast<size_t>(std::max(area.Height(), 0)), 0);
  if (area.IsEmpty()) return out;
  if (const Pixels* image = WindowImage(window))
    for (int y = std::max(area.Top, 0); y < std::min(area.Bottom, image->Height); ++y)
      for (int x = std::max(area.Left, 0); x < std::min(area.Right, image->Width); ++x)
        out[static_cast<size_t>(y - area.Top) * static_cast<size_t>(area.Width()) + static_cast<size_t>(x - area.Left)] =
            PackedRgb(image->At(x, y));
  // Child windows come second, over the window's own pixels, with area itself as the first clip.
  DrawChildren(window, 0, 0, area, area, out);
  return out;
}

void System::DrawChildren(TWindowHandle window, int x0, int y0, const TRect& clip, const TRect& area,
                          std::vector<uint32_t>& out) const {
  std::vector<const std::pair<const TWindowHandle, WindowRecord>*> children;
  for (const auto& entry : windows_by_handle_)
    if (entry.second.Info.Parent == window && (entry.second.Info.Style & WS_VISIBLE) != 0) children.push_back(&entry);
  // Lowest first, so windows higher in the stack overwrite the ones beneath.
  std::sort(children.begin(), children.end(),
            [](const auto* a, const auto* b) { return a->second.Info.Stack < b->second.Info.Stack; });
  for (const auto* child : children) {
    const TWindowHandle handle = child->first;
    const WindowRecord& record = child->second;
    const TRect& b = record.Info.Bounds;
    const int x = x0 + b.Left, y = y0 + b.Top;
    // The clip passed in is already the part left by the outer windows, so a nested window can't
    // show outside any of them. Offsets add up: a child at 5 in a window at 10 is drawn at 15.
    const TRect inside = Intersect(clip, TRect{x, y, x + b.Width(), y + b.Height()});
    if (inside.IsEmpty()) continue;
    const Panel* panel = FindPanel(handle);
    if (const Pixels* image = WindowImage(handle)) {
      // An image from WindowPixels may be smaller than the window's bounds; what lies beneath
      // shows through the rest.
      const TRect drawn = Intersect(inside, TRect{x, y, x + image->Width, y + image->Height});
      auto draw = [&](const TRect& part) {
        const TRect r = Intersect(drawn, TRect{x + part.Left, y + part.Top, x + part.Right, y + part.Bottom});
        for (int py = r.Top; py < r.Bottom; ++py)
          for (int px = r.Left; px < r.Right; ++px)
            out[static_cast<size_t>(py - area.Top) * static_cast<size_t>(area.Width()) +
                static_cast<size_t>(px - area.Left)] = PackedRgb(image->At(px - x, py - y));
      };
      if (panel != nullptr && panel->Region()) {
        for (const TRect& part : *panel->Region()) draw(part);
      } else {
        draw(TRect{0, 0, image->Width, image->Height});
      }
    }
    // Recursing before the next sibling puts a window's whole subtree over it but under the
    // siblings higher in the stack.
    DrawChildren(handle, x, y, inside, area, out);
  }
}

void FormWindow::Post(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  System::Instance().PostToWindow(handle_, message, wparam, lparam);
}

void FormWindow::SetBounds(int left, int top, int width, int height) {
  if (WindowInfo* info = System::Instance().FindWindow(handle_))
    info->Bounds = TRect{left, top, left + width, top + height};
}

TRect FormWindow::BoundsRect() const {
  const WindowInfo* info = System::Instance().FindWindow(handle_);
  return info != nullptr ? info->Bounds : TRect{};
}

int64_t System::NextTick() const {
  int64_t next = -1;
  for (const UtilityWindow* window : timer_windows_)
    for (const UtilityWindow::Timer& timer : window->Timers)
      if (next < 0 || timer.Due < next) next = timer.Due;
  return next;
}

bool System::AdvanceToNextTick() {
  const int64_t next = NextTick();
  if (next < 0) return false;
  // With TickLatency the next tick may be due before now_, which makes this step negative;
  // AdvanceClock still delivers it and doesn't turn the clock back.
  AdvanceClock(next - now_);
  return true;
}

void System::AdvanceClock(int64_t milliseconds) {
  const int64_t target = now_ + milliseconds;
  for (;;) {
    // The earliest timer due by the target time; ties go to the first started.
    UtilityWindow* window = nullptr;
    uintptr_t id = 0;
    // One past the target, so that a timer due exactly at the target still fires. The search
    // starts over each round, because a tick may start or stop timers or destroy windows.
    int64_t due = target + 1;
    for (UtilityWindow* w : timer_windows_)
      for (const UtilityWindow::Timer& t : w->Timers)
        if (t.Due < due) {
          due = t.Due;
          window = w;
          id = t.Id;
        }
    if (window == nullptr) break;
    // A periodic timer keeps its phase; its message arrives TickLatency late.
    now_ = std::max(now_, due + TickLatency);
    // Rescheduled before the dispatch, so a handler that stops or restarts its timer has the last
    // word. Counting from due and not now_ keeps the phase: due 10, interval 10 and latency 3
    // deliver at 13, with the next due at 20.
    for (UtilityWindow::Timer& t : window->Timers)
      if (t.Id == id) t.Due = due + t.Interval;
    TMessage tick{WM_TIMER, id, 0, 0};
    window->Dispatch(tick);
    ProcessMessages();
  }
  // Latency may already have carried the clock past the target, in which case it stays there.
  now_ = std::max(now_, target);
}

void System::Send(TUtilityWindow& window, TMessage& message) {
  static_cast<UtilityWindow&>(window).Dispatch(message);
}

UtilityWindow::UtilityWindow(TMessageHandler handler)
    : handle_(System::Instance().CreateWindowRecord(InfoOf(WindowInfo::TKind::Utility))),
      handler_(std::move(handler)) {
  System::Instance().AddTimerWindow(this);
}

UtilityWindow::~UtilityWindow() {
  // Leaving the list is what stops this window's timers: the clock finds them only through it.
  System::Instance().RemoveTimerWindow(this);
  System::Instance().DestroyWindowRecord(handle_);
}

void UtilityWindow::SetTimer(uintptr_t id, uint32_t interval_ms) {
  // Logs the interval as asked for: a request for 5 is logged as 5 but runs at 10.
  System::Instance().Log.push_back("SetTimer " + std::to_string(interval_ms));
  // As the window system does: no timer runs faster than every 10 ms
  // (USER_TIMER_MINIMUM).
  constexpr uint32_t kMinimumInterval = 10;
  if (interval_ms < kMinimumInterval) interval_ms = kMinimumInterval;
  const int64_t due = System::Instance().Now() + interval_ms;
  // A running timer with the same id is restarted in place, not doubled, and keeps its position,
  // which decides ties in AdvanceClock.
  for (Timer& t : Timers)
    if (t.Id == id) {
      t.Interval = interval_ms;
      t.Due = due;
      return;
    }
  Timers.push_back(Timer{id, interval_ms, due});
}

void UtilityWindow::KillTimer(uintptr_t id) {
  System::Instance().Log.push_back("KillTimer");
  // An id without a timer is no error, though the call is still logged.
  Timers.erase(std::remove_if(Timers.begin(), Timers.end(), [id](const Timer& t) { return t.Id == id; }),
               Timers.end());
}

intptr_t UtilityWindow::DefaultHandling(const TMessage& message) {
  System::Instance().Log.push_back("DefaultHandling " + std::to_string(message.Msg));
  return System::Instance().DefaultResult;
}

}  // namespace memory

// The backend's side of the platform roles.

std::unique_ptr<TPalette> CreatePalette(const PaletteEntry (&entries)[256]) {
  return std::make_unique<memory::Palette>(entries);
}


std::unique_ptr<TUtilityWindow> AllocateUtilityWindow(TMessageHandler handler) {
  return std::make_unique<memory::UtilityWindow>(std::move(handler));
}

TApplication& Application() { return memory::System::Instance(); }

// The cast makes the count wrap to 0 after 2^32 milliseconds, about 49.7 days of virtual time.
uint32_t TickCount() { return static_cast<uint32_t>(memory::System::Instance().Now()); }

std::unique_ptr<TFormWindow> CreateFormWindow(const TCreateParams& params, TMessageHandler handler) {
  return std::make_unique<memory::FormWindow>(params, std::move(handler));
}

std::unique_ptr<TPanelWindow> CreatePanelWindow(TWindowHandle parent, TColor color) {
  return std::make_unique<memory::Panel>(parent, color);
}

intptr_t SendToWindow(TWindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return memory::System::Instance().SendToWindow(window, message, wparam, lparam);
}

std::string ModuleFileName() { return memory::System::Instance().ModulePath; }

bool CaptureWindowPixels(TWindowHandle window, const TRect& area, std::vector<uint32_t>& out) {
  // Cleared first, so a false return leaves no old pixels behind. A live window without an image
  // still succeeds, with black pixels.
  out.clear();
  const memory::System& system = memory::System::Instance();
  if (!system.IsWindow(window) || area.IsEmpty()) return false;
  out = system.Seen(window, area);
  return true;
}

void UnregisterWindowClasses() {}

TColor ColorToRGB(TColor color) {
  // Without the flag the value is a plain colour, cut to its low 24 bits. With it, the low byte is
  // a system colour index, looked up in SystemColors first; an index unknown there and below gives
  // black.
  if ((color & kSystemColorFlag) == 0) return color & 0xFFFFFF;
  const int index = static_cast<int>(color & 0xFF);
  const auto& colors = memory::System::Instance().SystemColors;
  auto it = colors.find(index);
  if (it != colors.end()) return it->second;
  // Windows' default button face; tests set the colours they compare.
  if (index == 15) return RGBColor(0xF0, 0xF0, 0xF0);  // COLOR_BTNFACE
  return 0;
}
