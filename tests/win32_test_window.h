// A plain visible top-level window at the screen's corner for the win32
// tests to put panels in: its background one of GDI's stock brushes.
#pragma once

#include <windows.h>

inline HWND CreateTestTopWindow(const char* class_name, int stock_brush, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(stock_brush));
  wc.lpszClassName = class_name;
  RegisterClassA(&wc);  // fails harmlessly once the class is registered
  return CreateWindowExA(0, class_name, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                         wc.hInstance, nullptr);
}
