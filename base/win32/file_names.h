// File names between the ANSI text the host passes and the system's wide
// file calls, which alone reach paths of any length.
#pragma once

#include <optional>
#include <string>

// How the names given to the file calls are written. The host passes them
// in the code page of the ANSI file calls, and so does everything by
// default; the tools read their command line wide and pass UTF-8, which
// holds any name the system allows.
enum class FileNameEncoding { FileCodePage, Utf8 };
void SetFileNameEncoding(FileNameEncoding encoding);

// UTF-8 text wide, and back (what does not convert becomes U+FFFD).
std::wstring WideOfUtf8(const std::string& text);
std::string Utf8OfWide(const std::wstring& text);

// The name for the wide file calls, read in the names' encoding. A name
// whose full path is MAX_PATH characters or longer becomes that full path
// (separators and "." / ".." resolved as the system resolves them) in the \\?\ or \\?\UNC\ form, which has no such limit; a shorter
// name, and one already in the \\?\ or \\.\ form, passes as it is.
std::wstring WideFileName(const std::string& name);

// A wide name in the names' encoding, or nothing when it has characters
// the code page cannot represent.
std::optional<std::string> CodePageFileName(const std::wstring& name);
