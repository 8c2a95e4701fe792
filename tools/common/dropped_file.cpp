#include "tools/common/dropped_file.h"

#include <windows.h>

std::optional<std::string> DroppedFile(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') return std::nullopt;
  // Explorer's console holds the tool alone; a command prompt's holds the
  // prompt too. A tool started with no console at all was not typed either;
  // one whose output goes to a file or a pipe was (a script, or Wine's
  // tool run from a Unix shell, whose console holds it alone).
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) > 1) return std::nullopt;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_CHAR) return std::nullopt;
  return std::string(argv[1]);
}

std::string Beside(const std::string& path, const std::string& suffix) {
  const size_t name = path.find_last_of("\\/:");
  const size_t dot = path.find_last_of('.');
  const bool has_extension = dot != std::string::npos && (name == std::string::npos || dot > name + 1);
  return (has_extension ? path.substr(0, dot) : path) + suffix;
}

void ShowMessage(const std::string& tool, const std::string& text, bool failed) {
  MessageBoxA(nullptr, text.c_str(), tool.c_str(), MB_OK | MB_SETFOREGROUND | (failed ? MB_ICONSTOP : MB_ICONINFORMATION));
}

bool AskYesNo(const std::string& tool, const std::string& question) {
  return MessageBoxA(nullptr, question.c_str(), tool.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 |
                                                                  MB_SETFOREGROUND) == IDYES;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
