// Files by name, as the backend reaches them: whether one exists, and its
// whole contents for the memory stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// No file larger than this can be held beside its pixels in a 32-bit host.
constexpr size_t kMaxFileBytes = size_t{1} << 30;

// Whether a file (not a directory) of that name exists.
bool FileExists(const std::string& name);

// Whether the name names anything: a file, a directory, a device.
bool NameExists(const std::string& name);

// std::fopen for any name the file calls take (on Windows through the wide
// calls, so at any length); nullptr when it cannot be opened.
std::FILE* OpenFile(const std::string& name, const char* mode);

// The whole file. Raises EFOpenError when it cannot be opened or read (a
// directory or a device included), EOutOfMemory past kMaxFileBytes.
std::vector<uint8_t> ReadWholeFile(const std::string& name);
