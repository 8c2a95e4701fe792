// The platform roles on Win32: each maps onto the GDI or USER call that does
// the same job. Window procedures catch everything: no exception may unwind
// through Windows' own frames.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/win32/file_names.h"
#include "platform/application.h"
#include "platform/drawing.h"
#include "platform/messages.h"
#include "platform/win32/gdi_ledger.h"
#include "platform/windowing.h"

namespace {

TGdiLedger g_ledger;

// Every GDI object the backend makes goes through Made, every deletion
// through Delete, so that they can be seen to balance.
template <class T>
T Made(T object) {
  if (object != nullptr) ++g_ledger.Made;
  return object;
}

void Delete(HGDIOBJ object) {
  if (object == nullptr) return;
  if (DeleteObject(object))
    ++g_ledger.Deleted;
  else
    ++g_ledger.RefusedDeletions;
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

// Registers a window class of this module once.
void RegisterClassOnce(const char* name, WNDPROC procedure, UINT style = 0) {
  WNDCLASSA existing;
  if (GetClassInfoA(ThisModule(), name, &existing)) return;
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// Stores the object a window belongs to, passed as the creation parameter.
template <class T>
T* OwnerOf(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* owner = static_cast<T*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return owner;
  }
  return reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Destroys a window whose owner is going: its messages no longer reach it.
void DestroyOwnedWindow(HWND window) {
  if (window == nullptr) return;
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

// A window the system destroys while its owner still holds it (its parent
// went): the owner forgets it at the first message of its destruction, so
// that nothing of it is touched again, and is told. The handler may destroy
// the owner; nothing here reads the owner after calling it.
void ForgetDestroyedWindow(HWND window, HWND& held, TWindowGoneHandler& gone) {
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  held = nullptr;
  const TWindowGoneHandler handler = std::move(gone);
  if (handler) handler();
}

class Win32Palette final : public TPalette {
 public:
  explicit Win32Palette(const PaletteEntry (&entries)[256]) {
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    std::memcpy(lp->palPalEntry, entries, 256 * sizeof(PALETTEENTRY));
    handle_ = Made(CreatePalette(lp));
    if (handle_ == nullptr) throw EOutOfMemory();
  }
  ~Win32Palette() override {
    // Windows refuses to delete a palette still selected into a DC (the
    // panel's own DC keeps it between paints): put the stock one back first.
    const auto stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    for (HDC dc : selected_into_)
      if (GetCurrentObject(dc, OBJ_PAL) == handle_) ::SelectPalette(dc, stock, FALSE);
    Delete(handle_);
  }
  void SetEntries(int start, int count, const PaletteEntry* entries) override {
    SetPaletteEntries(handle_, static_cast<UINT>(start), static_cast<UINT>(count),
                      reinterpret_cast<const PALETTEENTRY*>(entries));
  }
  HPALETTE Handle() const { return handle_; }
  // Selects the palette into dc, remembering the DC for the deletion.
  void SelectInto(HDC dc, bool realize) {
    ::SelectPalette(dc, handle_, FALSE);
    if (realize) RealizePalette(dc);
    if (std::find(selected_into_.begin(), selected_into_.end(), dc) == selected_into_.end())
      selected_into_.push_back(dc);
  }

 private:
  HPALETTE handle_;
  std::vector<HDC> selected_into_;
};

// A surface over a device context it does not own.
class DcSurface final : public TSurface {
 public:
  void Attach(HDC dc) { dc_ = dc; }
  HDC Dc() const { return dc_; }
  void SelectPalette(TPalette& palette, bool realize) override {
    if (dc_ != nullptr) static_cast<Win32Palette&>(palette).SelectInto(dc_, realize);
  }
  void TransferIndices(const TDibHeader& header, const uint8_t* bits, int x, int y, int width,
                       int height) override {
    if (dc_ == nullptr) return;
    SetDIBitsToDevice(dc_, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), bits, reinterpret_cast<const BITMAPINFO*>(&header),
                      DIB_PAL_COLORS);
  }
  void TransferRgb(const uint32_t* pixels, int width, int, const TRect& part) override {
    if (dc_ == nullptr || part.IsEmpty()) return;
    // The part's rows alone, described as a top-down DIB of the image's
    // width: no row outside them is read.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -part.Height();
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const uint32_t* rows = pixels + static_cast<size_t>(part.Top) * static_cast<size_t>(width);
    SetDIBitsToDevice(dc_, part.Left, part.Top, static_cast<DWORD>(part.Width()), static_cast<DWORD>(part.Height()),
                      part.Left, 0, 0, static_cast<UINT>(part.Height()), rows,
                      reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS);
  }

 private:
  HDC dc_ = nullptr;
};

constexpr const char* kUtilityClass = "GifstageUtilityWindow";
constexpr const char* kFormClass = "GifstageHostingForm";
constexpr const char* kPanelClass = "GifstagePanel";

class Win32UtilityWindow final : public TUtilityWindow {
 public:
  explicit Win32UtilityWindow(TMessageHandler handler) : handler_(std::move(handler)) {
    RegisterClassOnce(kUtilityClass, &Procedure);
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kUtilityClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, ThisModule(), this);
  }
  ~Win32UtilityWindow() override {
    DestroyOwnedWindow(window_);
  }
  void SetTimer(uintptr_t id, uint32_t interval_ms) override { ::SetTimer(window_, id, interval_ms, nullptr); }
  void KillTimer(uintptr_t id) override { ::KillTimer(window_, id); }
  intptr_t DefaultHandling(const TMessage& m) override {
    return DefWindowProcA(window_, m.Msg, m.WParam, m.LParam);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = OwnerOf<Win32UtilityWindow>(window, message, lparam);
    if (self == nullptr || message == WM_NCCREATE || message == WM_CREATE)
      return DefWindowProcA(window, message, wparam, lparam);
    return DeliverMessage(self->handler_, message, wparam, lparam);
  }
  HWND window_ = nullptr;
  TMessageHandler handler_;
};

class Win32FormWindow final : public TFormWindow {
 public:
  Win32FormWindow(const TCreateParams& p, TMessageHandler handler) : handler_(std::move(handler)) {
    RegisterClassOnce(kFormClass, &Procedure);
    window_ = CreateWindowExA(p.ExStyle, kFormClass, p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                              p.Height, reinterpret_cast<HWND>(p.Parent), nullptr, ThisModule(), this);
    if (window_ == nullptr) throw EWindowError();
  }
  ~Win32FormWindow() override {
    DestroyOwnedWindow(window_);
  }
  TWindowHandle Handle() const override { return reinterpret_cast<TWindowHandle>(window_); }
  void OnWindowGone(TWindowGoneHandler handler) override { gone_ = std::move(handler); }
  void Post(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (window_ != nullptr) PostMessageA(window_, message, wparam, lparam);
  }
  void SetBounds(int left, int top, int width, int height) override {
    if (window_ != nullptr) MoveWindow(window_, left, top, width, height, TRUE);
  }
  TRect BoundsRect() const override { return window_ != nullptr ? Bounds(window_) : TRect{}; }

  static TRect Bounds(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return TRect{r.left, r.top, r.right, r.bottom};
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = OwnerOf<Win32FormWindow>(window, message, lparam);
    if (self != nullptr && message == WM_DESTROY) {
      ForgetDestroyedWindow(window, self->window_, self->gone_);
      return 0;
    }
    if (self == nullptr || message < WM_USER) return DefWindowProcA(window, message, wparam, lparam);
    return DeliverMessage(self->handler_, message, wparam, lparam);
  }
  HWND window_ = nullptr;
  TMessageHandler handler_;
  TWindowGoneHandler gone_;
};

class Win32PanelWindow final : public TPanelWindow {
 public:
  Win32PanelWindow(TWindowHandle parent, TColor color) : color_(color) {
    // Its own device context keeps the selected palette between paints.
    RegisterClassOnce(kPanelClass, &Procedure, CS_OWNDC);
    window_ = CreateWindowExA(0, kPanelClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                              reinterpret_cast<HWND>(parent), nullptr, ThisModule(), this);
    if (window_ == nullptr) throw EWindowError();
  }
  ~Win32PanelWindow() override {
    DetachControls();
    DestroyOwnedWindow(window_);
    Delete(shown_);
  }
  TWindowHandle Handle() const override { return reinterpret_cast<TWindowHandle>(window_); }
  void OnWindowGone(TWindowGoneHandler handler) override { gone_ = std::move(handler); }
  // Without a window (the system destroyed it) every call does nothing: a
  // null window would mean the whole screen to several of these calls.
  void SetBounds(int left, int top, int width, int height) override {
    if (window_ != nullptr) MoveWindow(window_, left, top, width, height, TRUE);
  }
  TRect BoundsRect() const override { return window_ != nullptr ? Win32FormWindow::Bounds(window_) : TRect{}; }
  void SetParentWindow(TWindowHandle parent) override {
    if (window_ != nullptr) SetParent(window_, reinterpret_cast<HWND>(parent));
  }

  void InvalidateRect(const TRect& area) override {
    if (window_ == nullptr) return;
    RECT r{area.Left, area.Top, area.Right, area.Bottom};
    ::InvalidateRect(window_, &r, TRUE);
  }
  void Update() override {
    if (window_ != nullptr) UpdateWindow(window_);
  }
  void ValidateClient() override {
    if (window_ != nullptr) ValidateRect(window_, nullptr);
  }
  void SetRegion(const std::vector<TRect>* rects) override {
    if (window_ == nullptr) return;
    if (rects == nullptr) {
      SetWindowRgn(window_, nullptr, FALSE);
      Unshaped();
      return;
    }
    HandOver(RegionOf(*rects), false);
  }
  void SetRegionAndPaint(const std::vector<TRect>* rects, const std::function<void()>& paint) override {
    if (window_ == nullptr || rects == nullptr || !shaped_ || rects->size() < kLiftedFrom) {
      SetRegion(rects);
      paint();
      return;
    }
    // The first drawing after a new region makes the region of what the
    // window shows again, from its rectangles one at a time under Wine, at a
    // cost that grows as their square (a 1000 x 1000 frame of bands: ten
    // times the tick). With no region the window shows a rectangle: drawn
    // then, clipped to the new shape, only the pixels that show are drawn,
    // and what lies beneath the rest stays on the screen.
    HRGN shape = RegionOf(*rects);
    SetWindowRgn(window_, nullptr, FALSE);
    lifted_clip_ = shape;
    std::exception_ptr failure;
    try {
      paint();
    } catch (...) {
      failure = std::current_exception();
    }
    lifted_clip_ = nullptr;
    HandOver(shape, true);
    if (failure) std::rethrow_exception(failure);
  }
  TSurface& ControlCanvas(TGraphicControl& control) override {
    // Without a window, a surface that draws nowhere.
    HDC dc = window_ != nullptr ? GetDC(window_) : nullptr;  // the window's own: no release needed
    if (dc != nullptr) {
      SetViewportOrgEx(dc, control.Left(), control.Top(), nullptr);
      SelectClipRgn(dc, lifted_clip_);
      IntersectClipRect(dc, 0, 0, control.Width(), control.Height());
    }
    canvas_.Attach(dc);
    return canvas_;
  }

 private:
  void ControlRemoved(TGraphicControl&) override {
    if (shaped_) SetRegion(nullptr);
  }
  // Hands the window shape, its new region (lifted: the window's region was
  // taken away for a drawing, its copy kept).
  void HandOver(HRGN shape, bool lifted) {
    // What the window covered and no longer does: its parent, and the
    // windows beneath it there, paint it again. What it newly covers, the
    // caller paints (a tick the part that changed, before or after). The window's
    // region is our own copy of the last one handed over, not asked of the
    // system: GetWindowRgn makes the region again from its rectangles, one
    // at a time under Wine, as costly as handing it over.
    HRGN exposed = Made(CreateRectRgn(0, 0, 0, 0));
    HRGN kept = Made(CreateRectRgn(0, 0, 0, 0));
    if (exposed == nullptr || kept == nullptr || CombineRgn(kept, shape, nullptr, RGN_COPY) == ERROR) {
      Delete(shape);
      Delete(exposed);
      Delete(kept);
      if (lifted) Unshaped();
      throw EOutOfMemory();
    }
    if (shown_ != nullptr) {
      CombineRgn(exposed, shown_, shape, RGN_DIFF);
    } else {
      RECT client{};
      GetClientRect(window_, &client);
      SetRectRgn(exposed, 0, 0, client.right, client.bottom);
      CombineRgn(exposed, exposed, shape, RGN_DIFF);
    }
    // The system owns the region from here: it deletes it with the next
    // one or the window.
    if (SetWindowRgn(window_, shape, FALSE) != 0) {
      ++g_ledger.HandedOver;
      shaped_ = true;
      Delete(shown_);
      shown_ = kept;
    } else {
      Delete(shape);
      Delete(kept);
      if (lifted) {
        Unshaped();
        Delete(exposed);
        return;
      }
    }
    RECT bounds{};
    const HWND parent = GetParent(window_);
    if (GetRgnBox(exposed, &bounds) != NULLREGION && parent != nullptr) {
      POINT origin{0, 0};
      MapWindowPoints(window_, parent, &origin, 1);
      OffsetRgn(exposed, origin.x, origin.y);
      RedrawWindow(parent, nullptr, exposed, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      // The window itself is not there: nothing of it to paint.
      OffsetRgn(exposed, -origin.x, -origin.y);
      ValidateRgn(window_, exposed);
    }
    Delete(exposed);
  }
  // The window whole: all of it painted anew, over what was beneath.
  void Unshaped() {
    shaped_ = false;
    Delete(shown_);
    shown_ = nullptr;
    ::InvalidateRect(window_, nullptr, TRUE);
  }
  // A region of the rectangles, in the order they come (Win32's own). Each
  // band's rectangles make a region of their own, and the bands are joined
  // in pairs, then pairs of pairs: ExtCreateRegion adds rectangles one at a
  // time to all it holds, which costs as the square of their number.
  HRGN RegionOf(const std::vector<TRect>& rects) {
    static_assert(sizeof(TRect) == sizeof(RECT) && offsetof(TRect, Bottom) == offsetof(RECT, bottom));
    std::vector<HRGN>& bands = bands_;
    bands.clear();
    auto drop_all = [&] {
      for (HRGN band : bands) Delete(band);
      bands.clear();
    };
    for (size_t i = 0; i < rects.size();) {
      size_t end = i;
      while (end < rects.size() && rects[end].Top == rects[i].Top) ++end;
      HRGN band = BandRegion(rects.data() + i, end - i);
      if (band == nullptr) {
        drop_all();
        throw EOutOfMemory();
      }
      bands.push_back(band);
      i = end;
    }
    if (bands.empty()) {
      HRGN none = Made(CreateRectRgn(0, 0, 0, 0));
      if (none == nullptr) throw EOutOfMemory();
      return none;
    }
    for (size_t step = 1; step < bands.size(); step *= 2)
      for (size_t k = 0; k + step < bands.size(); k += 2 * step) {
        if (CombineRgn(bands[k], bands[k], bands[k + step], RGN_OR) == ERROR) {
          drop_all();
          throw EOutOfMemory();
        }
        Delete(bands[k + step]);
        bands[k + step] = nullptr;
      }
    HRGN whole = bands[0];
    bands.clear();
    return whole;
  }
  // The rectangles of one band as a region.
  HRGN BandRegion(const TRect* rects, size_t count) {
    const size_t bytes = count * sizeof(RECT);
    region_data_.resize(sizeof(RGNDATAHEADER) + bytes);
    auto* data = reinterpret_cast<RGNDATA*>(region_data_.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(count);
    data->rdh.nRgnSize = static_cast<DWORD>(bytes);
    data->rdh.rcBound = RECT{rects[0].Left, rects[0].Top, rects[count - 1].Right, rects[0].Bottom};
    std::memcpy(data->Buffer, rects, bytes);
    return Made(ExtCreateRegion(nullptr, static_cast<DWORD>(region_data_.size()), data));
  }
  void PaintWindow() {
    PAINTSTRUCT ps;
    // The window's own DC keeps the origin and clip of the last control
    // that painted outside a repaint (a tick), and BeginPaint reckons the
    // area to repaint within that clip: without this, a part exposed
    // outside that control would never be repainted.
    HDC own = GetDC(window_);
    SetViewportOrgEx(own, 0, 0, nullptr);
    SelectClipRgn(own, nullptr);
    HDC dc = BeginPaint(window_, &ps);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    HBRUSH brush = Made(CreateSolidBrush(ColorToRGB(color_)));
    FillRect(dc, &ps.rcPaint, brush);
    Delete(brush);
    const std::exception_ptr failure =
        PaintControls(TRect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
    EndPaint(window_, &ps);
    ShowFailure(failure);  // this panel may be gone after it
  }
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = OwnerOf<Win32PanelWindow>(window, message, lparam);
    if (self != nullptr && message == WM_PAINT) {
      self->PaintWindow();
      return 0;
    }
    if (self != nullptr && message == WM_DESTROY) {
      ForgetDestroyedWindow(window, self->window_, self->gone_);
      return 0;
    }
    if (message == WM_ERASEBKGND) return 1;  // the paint fills the background itself
    return DefWindowProcA(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
  TColor color_;
  DcSurface canvas_;
  // A band's data handed to ExtCreateRegion, and the bands' regions while
  // they are joined, kept for the next.
  std::vector<uint8_t> region_data_;
  std::vector<HRGN> bands_;
  bool shaped_ = false;
  // A copy of the region last handed over, while the window has one.
  HRGN shown_ = nullptr;
  // The shape that drawing is clipped to while the region is taken away.
  HRGN lifted_clip_ = nullptr;
  // Shapes of fewer rectangles are handed over before the drawing: taking
  // the region away and giving it back costs more than drawing after.
  static constexpr size_t kLiftedFrom = 256;
  TWindowGoneHandler gone_;
};

class Win32Application final : public TApplication {
 public:
  void ProcessMessages() override {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // leave it to the host's loop
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  void ShowException(const std::exception& error) override {
    char title[MAX_PATH] = "Error";
    GetModuleFileNameA(nullptr, title, sizeof title);
    const char* name = std::strrchr(title, '\\');
    MessageBoxA(GetActiveWindow(), error.what(), name ? name + 1 : title, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  }
  void SetCursor(TCursor cursor) override {
    // Shared system cursors, looked up once: every load sets the cursor
    // twice, and each lookup costs more than a small file's decoding.
    static const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    static const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ::SetCursor(cursor == TCursor::crHourGlass ? wait : arrow);
  }
};

}  // namespace

const TGdiLedger& GdiLedger() { return g_ledger; }

std::unique_ptr<TPalette> CreatePalette(const PaletteEntry (&entries)[256]) {
  return std::make_unique<Win32Palette>(entries);
}


std::unique_ptr<TUtilityWindow> AllocateUtilityWindow(TMessageHandler handler) {
  return std::make_unique<Win32UtilityWindow>(std::move(handler));
}

TApplication& Application() {
  static Win32Application application;
  return application;
}

uint32_t TickCount() { return GetTickCount(); }

TColor ColorToRGB(TColor color) {
  if (color & kSystemColorFlag) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0xFFFFFF;
}

std::unique_ptr<TFormWindow> CreateFormWindow(const TCreateParams& params, TMessageHandler handler) {
  return std::make_unique<Win32FormWindow>(params, std::move(handler));
}

std::unique_ptr<TPanelWindow> CreatePanelWindow(TWindowHandle parent, TColor color) {
  return std::make_unique<Win32PanelWindow>(parent, color);
}

bool CaptureWindowPixels(TWindowHandle window, const TRect& area, std::vector<uint32_t>& out) {
  out.clear();
  const HWND hwnd = reinterpret_cast<HWND>(window);
  if (!IsWindow(hwnd) || area.IsEmpty()) return false;
  HDC source = GetDC(hwnd);
  if (source == nullptr) return false;
  // A window's own DC keeps what a control's paint left in it (the
  // control's origin): the area is in client coordinates.
  const int saved = SaveDC(source);
  SetViewportOrgEx(source, 0, 0, nullptr);
  // Copied through a top-down 32-bit section: its bits are the pixels
  // 0x00RRGGBB, top row first.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = area.Width();
  info.bmiHeader.biHeight = -area.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = Made(CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  HDC memory = CreateCompatibleDC(source);
  bool copied = false;
  if (section != nullptr && memory != nullptr) {
    const HGDIOBJ before = SelectObject(memory, section);
    copied = BitBlt(memory, 0, 0, area.Width(), area.Height(), source, area.Left, area.Top, SRCCOPY) != 0;
    GdiFlush();
    if (copied) {
      const auto* pixels = static_cast<const uint32_t*>(bits);
      try {
        out.assign(pixels, pixels + static_cast<size_t>(area.Width()) * static_cast<size_t>(area.Height()));
        for (uint32_t& p : out) p &= 0xFFFFFFu;
      } catch (const std::bad_alloc&) {
        out.clear();
        copied = false;
      }
    }
    SelectObject(memory, before);
  }
  if (memory != nullptr) DeleteDC(memory);
  Delete(section);
  RestoreDC(source, saved);
  ReleaseDC(hwnd, source);
  return copied;
}

intptr_t SendToWindow(TWindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return SendMessageA(reinterpret_cast<HWND>(window), message, wparam, lparam);
}

std::string ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(ThisModule(), path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw Exception("Cannot find the path of the library's own file");
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    // Cut to the buffer: again with twice the room (no path has 32768
    // characters).
    if (path.size() >= 65536) throw Exception("Cannot find the path of the library's own file");
    path.resize(path.size() * 2);
  }
  if (std::optional<std::string> text = CodePageFileName(path)) return *text;
  throw Exception("The path of the library's own file has characters the system code page cannot show");
}

void UnregisterWindowClasses() {
  for (const char* name : {kUtilityClass, kFormClass, kPanelClass}) UnregisterClassA(name, ThisModule());
}

