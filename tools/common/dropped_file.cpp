#include "tools/common/dropped_file.h"

#include <windows.h>

#include <cstring>

#include "base/win32/file_names.h"

std::optional<Drop> DroppedNames(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' || argv[i][0] == '\0') return std::nullopt;
  // Explorer's console holds the tool alone; a command prompt's holds the
  // prompt too. A tool started with no console at all was not typed either;
  // one whose output goes to a file or a pipe was (a script, or Wine's
  // tool run from a Unix shell, whose console holds it alone).
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) > 1) return std::nullopt;
  // NUL is a character device as a console is, but has no console mode.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE &&
      (GetFileType(out) != FILE_TYPE_CHAR || !GetConsoleMode(out, &mode)))
    return std::nullopt;
  Drop drop;
  for (int i = 1; i < argc; ++i) {
    const DWORD attributes = GetFileAttributesW(WideFileName(argv[i]).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
      return std::nullopt;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      drop.Folders.push_back(argv[i]);
    else
      drop.Files.push_back(argv[i]);
  }
  return drop;
}

std::string Beside(const std::string& path, const std::string& suffix) {
  const size_t name = path.find_last_of("\\/:");
  const size_t dot = path.find_last_of('.');
  const bool has_extension = dot != std::string::npos && (name == std::string::npos || dot > name + 1);
  return (has_extension ? path.substr(0, dot) : path) + suffix;
}

std::string BesideFolder(const std::string& folder, const std::string& suffix) {
  std::string trimmed = folder;
  // A drive's root keeps its separator: "C:\" is not "C:".
  while (trimmed.size() > 3 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  return trimmed + suffix;
}

void ShowMessage(const std::string& tool, const std::string& text, bool failed) {
  MessageBoxW(nullptr, WideOfUtf8(text).c_str(), WideOfUtf8(tool).c_str(),
              MB_OK | MB_SETFOREGROUND | (failed ? MB_ICONSTOP : MB_ICONINFORMATION));
}

bool AskYesNo(const std::string& tool, const std::string& question) {
  return MessageBoxW(nullptr, WideOfUtf8(question).c_str(), WideOfUtf8(tool).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND) == IDYES;
}

bool AskToReplace(const std::string& tool, const std::vector<std::string>& existing) {
  if (existing.size() == 1) return AskYesNo(tool, existing[0] + " already exists.\n\nReplace it?");
  std::string question = "These files exist already:\n";
  for (const std::string& name : existing) question += "\n" + name;
  return AskYesNo(tool, question + "\n\nReplace them?");
}

namespace {

// The list box's id; the text's is a message box's, for whoever reads the
// box's text (the tests' drop helper).
constexpr WORD kListId = 100;
constexpr WORD kTextId = 0xFFFF;

INT_PTR CALLBACK ListProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_INITDIALOG: {
      for (const std::string& item : *reinterpret_cast<const std::vector<std::string>*>(l))
        SendDlgItemMessageW(dialog, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideOfUtf8(item).c_str()));
      SetForegroundWindow(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      const WORD id = LOWORD(w);
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (id == IDOK || (id == kListId && HIWORD(w) == LBN_DBLCLK)) {
        // Nothing chosen yet: OK waits for a choice.
        const LRESULT chosen = SendDlgItemMessageW(dialog, kListId, LB_GETCURSEL, 0, 0);
        if (chosen != LB_ERR) EndDialog(dialog, chosen + 1);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// A dialog template in memory: the words of DLGTEMPLATE and its items,
// each item on a DWORD boundary.
class DialogTemplate {
 public:
  DialogTemplate(const std::wstring& title, short width, short height, WORD items) {
    Dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    Dword(0);
    Word(items);
    Short(0), Short(0), Short(width), Short(height);
    Word(0), Word(0);  // no menu, the standard class
    Text(title);
    Word(9);
    Text(L"Segoe UI");
  }
  // class: 0x0080 button, 0x0082 static, 0x0083 list box.
  void Item(WORD cls, WORD id, DWORD style, short x, short y, short cx, short cy, const std::wstring& text) {
    while (words_.size() % 2 != 0) words_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Short(x), Short(y), Short(cx), Short(cy);
    Word(id);
    Word(0xFFFF), Word(cls);
    Text(text);
    Word(0);  // no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Word(WORD w) { words_.push_back(w); }
  void Short(short s) { words_.push_back(static_cast<WORD>(s)); }
  void Dword(DWORD d) { Word(LOWORD(d)), Word(HIWORD(d)); }
  void Text(const std::wstring& text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }
  std::vector<WORD> words_;
};

}  // namespace

std::optional<int> ChooseFromList(const std::string& tool, const std::string& text,
                                  const std::vector<std::string>& items) {
  // Dialog units: the text's height from its lines, long ones wrapped at
  // about 70 characters a line.
  int lines = 1;
  size_t run = 0;
  for (const char c : text) {
    run = c == '\n' ? 0 : run + 1;
    if (c == '\n' || run == 70) ++lines, run = run == 70 ? 0 : run;
  }
  const short width = 300, text_height = static_cast<short>(lines * 9 + 4);
  const short list_top = static_cast<short>(10 + text_height), list_height = 84;
  const short buttons_top = static_cast<short>(list_top + list_height + 8);
  DialogTemplate dialog(WideOfUtf8(tool), width, static_cast<short>(buttons_top + 22), 4);
  std::wstring wide_text = WideOfUtf8(text);
  dialog.Item(0x0082, kTextId, SS_LEFT, 8, 8, width - 16, text_height, wide_text);
  dialog.Item(0x0083, kListId, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 8, list_top, 120, list_height, L"");
  dialog.Item(0x0080, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, width - 112, buttons_top, 50, 14, L"OK");
  dialog.Item(0x0080, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, width - 58, buttons_top, 50, 14, L"Cancel");
  const INT_PTR chosen = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), nullptr, ListProc,
                                                 reinterpret_cast<LPARAM>(&items));
  if (chosen <= 0) return std::nullopt;
  return static_cast<int>(chosen - 1);
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(WideFileName(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SameName(const std::string& a, const std::string& b) {
  auto full = [](const std::string& name) {
    const std::wstring wide = WideFileName(name);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring path(needed, L'\0');
    const DWORD n = GetFullPathNameW(wide.c_str(), needed, path.data(), nullptr);
    if (n == 0 || n >= needed) return wide;
    path.resize(n);
    // The long form and the plain one of one name are the same name.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
  };
  const std::wstring x = full(a), y = full(b);
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}
