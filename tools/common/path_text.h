// The tools' paths are UTF-8 text on every system (tool_process.h). Every
// path the tools build with std::filesystem goes through these two: on
// Windows libstdc++ gives plain strings as UTF-8 but reads them through the
// C library's conversion; only its u8 forms are UTF-8 both ways.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path ToPath(const std::string& text);
std::string FromPath(const std::filesystem::path& path);

// The bytes of the file path names; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
