// The exception display on Win32 is a message box with a message loop of
// its own. Tests under Wine answer each box from a thread timer, which that
// loop delivers, and keep what the boxes said.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() {
    Texts().clear();
    timer_ = SetTimer(nullptr, 0, 20, &Answer);
  }
  ~MessageBoxAnswerer() { KillTimer(nullptr, timer_); }
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  // The texts of the boxes answered so far, in order.
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }

 private:
  static BOOL CALLBACK AnswerIfMessageBox(HWND window, LPARAM) {
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") != 0 || !IsWindowEnabled(window)) return TRUE;
    char text[1024] = {};
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
    Texts().push_back(text);
    EnableWindow(window, FALSE);  // answered once
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  static VOID CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), AnswerIfMessageBox, 0);
  }

  UINT_PTR timer_;
};
