// gifprep: writes a GIF that the control shows as a browser shows the input.
//
//   gifprep [--color CODE] IN OUT
//   gifprep [--color CODE] --out DIR PATH...
#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>

#include "gifstage_version.h"
#include "host/classic/color_codes.h"
#include "tools/common/batch.h"
#include "tools/common/command_line.h"
#include "tools/common/tool_process.h"
#include "tools/gifprep/prep.h"
#include "tools/gifprep/prep_batch.h"
#ifdef _WIN32
#include "tools/gifprep/dropped_prep.h"
#endif

// Exit status 2 means the arguments don't fit either form, 1 that the file could not be prepared,
// 0 that OUT was written. With --out the status is the one PrepareMany worked out.
int main(int argc, char** argv) {
  ToolProcess process(argc, argv);
  argc = process.Count();
  argv = process.Values();
#ifdef _WIN32
  // Tested before the option parser sees the arguments, so names dropped on the program never go
  // through it.
  if (const std::optional<Drop> drop = DroppedNames(argc, argv)) return PrepareDrop(*drop);
#endif
  CLI::App app{"Rewrite a GIF so that gifstage shows it as a browser does."};
  app.set_version_flag("--version", "gifprep " GIFSTAGE_VERSION);
  std::vector<std::string> paths;
  std::optional<uint32_t> color_code;
  app.add_option("PATH", paths, "IN OUT: the GIF file to rewrite and the file to write; with --out, the files and "
                                "folders to prepare (their GIF files, at any depth)");
  app.add_option("--color", color_code,
                 "the background colour code the piece shows the file over, 1 to 16; without it the page "
                 "stays transparent where the control's key rule allows")
      ->type_name("CODE")
      ->check(CLI::Range(1, 16));
  std::string out_dir;
  app.add_option("--out", out_dir, "prepare every file given into DIR, mirroring the folders given")
      ->type_name("DIR");
  int jobs = DefaultJobs();
  app.add_option("--jobs", jobs, "with --out: how many files to prepare at once (the machine's cores)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  // The batch's children: one file, checked, then copied or prepared.
  bool worker = false;
  // The empty group keeps this flag out of the help text.
  app.add_flag("--batch-worker", worker)->group("");
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  // Tested before the worker flag, so a worker must be started without --out or it would begin a
  // batch of its own.
  if (!out_dir.empty()) {
    if (paths.empty()) {
      std::cerr << "gifprep: --out DIR takes the files and folders to prepare\n";
      return 2;
    }
    return gifprep::PrepareMany(paths, {color_code, out_dir, jobs}).Status;
  }
  if (paths.size() != 2) {
    std::cerr << "gifprep: give IN OUT, or --out DIR and the files and folders to prepare\n";
    return 2;
  }
  const std::string &in = paths[0], &out = paths[1];
  // The parent parses this output, so it is one line of JSON. Bytes that are not valid UTF-8, as a
  // path in a message may hold, are replaced, because dump would otherwise throw. The status is 0
  // even for a file that was not prepared: the JSON's outcome says so.
  if (worker) {
    std::cout << gifprep::PrepareAsPart(in, out, color_code).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
    return 0;
  }

  gifprep::Options options;
  if (color_code) {
    // The dereference relies on the 1 to 16 check made on --color above.
    options.PageRgb = PackedRgb(*ColorOfCode(*color_code));
  }
  try {
    const gifprep::Prepared prepared = gifprep::PrepareFile(in, out, options);
    for (const std::string& w : prepared.Warnings) std::cerr << "gifprep: warning: " << w << "\n";
    // A copied file gets this line and the "wrote" line too.
    if (prepared.Unchanged)
      std::cout << in << " shows as in a browser already: nothing to prepare, copied unchanged\n";
    std::cout << "wrote " << out << ": " << prepared.Frames << (prepared.Frames == 1 ? " frame, " : " frames, ")
              << prepared.Gif.size() << " bytes (" << in << ": " << prepared.InputBytes << " bytes)\n";
  } catch (const gifprep::PageColourNeeded& e) {
    // This handler must stand before the one for std::exception, which would also take this error
    // and leave out the advice on --color.
    std::cerr << "gifprep: " << e.what() << " " << gifprep::kPageColourOnTheCommandLine << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "gifprep: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
