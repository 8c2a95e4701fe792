// version_info: prints a file's version resource as Windows reads it
// (GetFileVersionInfo), a "key value" line each, for the release test.
//
//   version_info FILE
#include <windows.h>

#include <cstdio>
#include <initializer_list>

namespace {

// Each DWORD packs two 16-bit parts, the high one first: 0x00010002 and 0x00030004 print as
// 1.2.3.4.
void PrintVersion(const char* name, DWORD most, DWORD least) {
  std::printf("%s %u.%u.%u.%u\n", name, unsigned{HIWORD(most)}, unsigned{LOWORD(most)}, unsigned{HIWORD(least)},
              unsigned{LOWORD(least)});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: version_info FILE\n");
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
  if (size == 0) {
    std::fprintf(stderr, "version_info: %s has no version resource (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  // The queries below return pointers into this buffer, so it has to outlive the last print.
  char* data = new char[size];
  if (!GetFileVersionInfoA(argv[1], 0, size, data)) {
    std::fprintf(stderr, "version_info: cannot read the version resource of %s\n", argv[1]);
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root block holds the fixed numeric fields. Without it these three lines are left out, and
  // the strings are still looked up.
  if (VerQueryValueA(data, "\\", reinterpret_cast<void**>(&fixed), &length) && length >= sizeof(*fixed)) {
    PrintVersion("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    PrintVersion("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    std::printf("FILETYPE %s\n", fixed->dwFileType == VFT_DLL ? "dll" : fixed->dwFileType == VFT_APP ? "app" : "other");
  }
  // The strings of every translation the resource lists.
  struct Translation {
    // Matches the resource's layout, language before code page, in four bytes; an eight-byte value
    // therefore gives two translations.
    WORD language, codepage;
  }* translations = nullptr;
  if (VerQueryValueA(data, "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length)) {
    for (UINT t = 0; t < length / sizeof(Translation); ++t) {
      for (const char* key : {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                              "OriginalFilename", "ProductName", "ProductVersion"}) {
        char path[128];
        // Both numbers are padded to four hex digits, as string tables are named: language 0x0409
        // with code page 1200 looks under 040904b0.
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translations[t].language,
                      translations[t].codepage, key);
        char* value = nullptr;
        UINT chars = 0;
        // A key missing from a translation prints nothing, and one present in several prints once
        // for each, with no mark of which translation it came from.
        if (VerQueryValueA(data, path, reinterpret_cast<void**>(&value), &chars) && chars > 0)
          std::printf("%s %s\n", key, value);
      }
    }
  }
  delete[] data;
  return 0;
}
