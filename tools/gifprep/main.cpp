// gifprep: writes a GIF that the control shows as a browser shows the input.
//
//   gifprep [--color CODE] IN OUT
#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>

#include "gifstage_version.h"
#include "host/color_codes.h"
#include "tools/common/command_line.h"
#include "tools/common/tool_process.h"
#include "tools/gifprep/prep.h"
#ifdef _WIN32
#include "tools/gifprep/dropped_prep.h"
#endif

int main(int argc, char** argv) {
  ToolProcess process(argc, argv);
  argc = process.Count();
  argv = process.Values();
#ifdef _WIN32
  if (const std::optional<Drop> drop = DroppedNames(argc, argv)) return PrepareDrop(*drop);
#endif
  CLI::App app{"Rewrite a GIF so that gifstage shows it as a browser does."};
  app.set_version_flag("--version", "gifprep " GIFSTAGE_VERSION);
  std::string in, out;
  std::optional<uint32_t> color_code;
  app.add_option("IN", in, "the GIF file to rewrite")->required();
  app.add_option("OUT", out, "the GIF file to write")->required();
  app.add_option("--color", color_code,
                 "the background colour code the piece shows the file over, 1 to 16; without it the page "
                 "stays transparent where the control's key rule allows")
      ->type_name("CODE")
      ->check(CLI::Range(1, 16));
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;

  gifprep::Options options;
  if (color_code) {
    options.PageRgb = PackedRgb(*ColorOfCode(*color_code));
  }
  try {
    const gifprep::Prepared prepared = gifprep::PrepareFile(in, out, options);
    for (const std::string& w : prepared.Warnings) std::cerr << "gifprep: warning: " << w << "\n";
    if (prepared.Unchanged)
      std::cout << in << " shows as in a browser already: nothing to prepare, copied unchanged\n";
    std::cout << "wrote " << out << ": " << prepared.Frames << (prepared.Frames == 1 ? " frame, " : " frames, ")
              << prepared.Gif.size() << " bytes (" << in << ": " << prepared.InputBytes << " bytes)\n";
  } catch (const std::exception& e) {
    std::cerr << "gifprep: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
