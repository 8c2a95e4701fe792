// File names between the ANSI text the host passes and the system's wide
// file calls, which alone reach paths of any length.
#pragma once

#include <optional>
#include <string>

// The name for the wide file calls, read in the code page of the ANSI file
// calls. A name whose full path is MAX_PATH characters or longer becomes
// that full path (separators and "." / ".." resolved as the system resolves
// them) in the \\?\ or \\?\UNC\ form, which has no such limit; a shorter
// name, and one already in the \\?\ or \\.\ form, passes as it is.
std::wstring WideFileName(const std::string& name);

// A wide name in that code page, or nothing when it has characters the code
// page cannot represent.
std::optional<std::string> CodePageFileName(const std::wstring& name);
