// The tools' paths are text as their command line gives it: in the system
// code page on Windows, where libstdc++'s std::filesystem takes and gives
// narrow strings as UTF-8 instead. Every path the many-file modes build
// with std::filesystem goes through these two.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path ToPath(const std::string& text);
std::string FromPath(const std::filesystem::path& path);
