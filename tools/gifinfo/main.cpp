// gifinfo: loads a GIF through the control, as the plug-in does, and
// reports it, or plays it and writes what the control shows, or compares
// that with what a browser shows.
#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <iostream>
#include <optional>

#include "base/files.h"
#include "gifstage_version.h"
#include "host/classic/color_codes.h"
#include "tools/common/batch.h"
#include "tools/common/command_line.h"
#include "tools/common/file_system.h"
#include "tools/common/tool_process.h"
#include "tools/gifinfo/browser_check.h"
#include "tools/gifinfo/check.h"
#include "tools/gifinfo/check_batch.h"
#include "tools/gifinfo/frame_report.h"
#include "tools/gifinfo/render.h"
#include "tools/gifinfo/report_html.h"
#include "tools/gifinfo/report_picture.h"
#include "tools/gifinfo/sheet.h"
#include "tools/play/browser_play.h"
#include "tools/play/play.h"
#ifdef _WIN32
#include "tools/gifinfo/dropped_sheet.h"
#endif

// The options decide which of five paths runs, tried in this order: the many-file check, the sheet
// or check of one file, the render, the ShowGif report, the plain report. Clashing options end
// with status 2 and a failed load or write with 1. A check passes on its own status, where 3 means
// that the file differs.
int main(int argc, char** argv) {
  // Everything below, the drop test and the parser alike, reads the arguments that process gives,
  // not those main was called with.
  ToolProcess process(argc, argv);
  argc = process.Count();
  argv = process.Values();
#ifdef _WIN32
  // Dropped names are taken before CLI11 sees the arguments, so they are not parsed as options.
  if (const std::optional<Drop> drop = DroppedNames(argc, argv)) return SheetsOfDrop(*drop);
#endif
  CLI::App app{"Inspect a GIF file as gifstage loads it, or render it as the control shows it."};
  app.set_version_flag("--version", "gifinfo " GIFSTAGE_VERSION);
  std::vector<std::string> files;
  bool json = false;
  std::string render_dir;
  // Optional, because no --color and --color 0 mean different things: the first leaves the default
  // background, the second asks for a transparent one.
  std::optional<uint32_t> color_code;
  app.add_option("FILE", files, "the GIF file; with --check, any number of files and folders (their GIF files, at any depth)")
      ->required();
  app.add_flag("--json", json, "print one JSON object");
  app.add_option("--render", render_dir, "play the file and write PNG files of each step into DIR")
      ->type_name("DIR");
  bool check = false;
  std::string sheet_path;
  app.add_flag("--check", check, "compare one pass of the control with a browser and say what differs");
  app.add_option("--sheet", sheet_path, "write one PNG of each frame as a browser and the control show it")
      ->type_name("OUT.png");
  bool browser = false;
  app.add_flag("--browser", browser,
               "with --render, --check, --sheet, --json: play the file as the browser-rule functions (ShowGif) show it");
  app.add_option("--color", color_code,
                 "background colour code, 1 to 16, or 0 (transparent, with --browser) (with --render, --check, --sheet)")
      ->type_name("CODE")
      ->check(CLI::Range(0, 16));
  std::string report_path;
  app.add_option("--report", report_path, "with --check: write an HTML page of the verdicts, pictures and fixes")
      ->type_name("OUT.html");
  int jobs = DefaultJobs();
  app.add_option("--jobs", jobs, "with --check of many files: how many to check at once (the machine's cores)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  // For the many-file check's children: the picture of the step that
  // differs most, for the report.
  std::string picture_path;
  // CLI11 leaves an option in the empty group out of the help.
  app.add_option("--picture", picture_path)->group("");
  bool verbose = false;
  app.add_flag("--verbose", verbose,
               "with --check and --sheet: also the file's own terms (disposal methods, indices, cause keys)");
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  // An empty optional is not equal to 0u, so this catches just a 0 that was typed.
  if (color_code == 0u && !browser) {
    std::cerr << "gifinfo: --color 0 (transparent) goes with --browser\n";
    return 2;
  }
  if (browser && render_dir.empty() && !check && sheet_path.empty() && !json) {
    std::cerr << "gifinfo: --browser goes with --render, --check, --sheet or --json\n";
    return 2;
  }
  if (!report_path.empty() && !check) {
    std::cerr << "gifinfo: --report goes with --check\n";
    return 2;
  }
  // Several paths, a folder, a pattern, or a report: the many-file check.
  const bool many = files.size() > 1 || !report_path.empty() ||
                    (check && (IsFolder(files[0]) || (files[0].find_first_of("*?") != std::string::npos &&
                                                      !NameExists(files[0]))));
  // files[0] exists because FILE is required. A name with * or ? counts as a pattern only when
  // nothing bears that very name, so a Linux file called "a?.gif" is still checked as one file.
  // --report leads here even with a single path.
  if (many) {
    if (!check || !sheet_path.empty() || !render_dir.empty()) {
      std::cerr << "gifinfo: several files or a folder go with --check alone\n";
      return 2;
    }
    const CheckBatch batch = CheckMany(files, {browser, color_code, json, report_path, jobs});
    std::string error;
    // A page that cannot be written ends with 1, whatever the files' own verdicts were.
    if (!report_path.empty() && !WriteReport(batch, report_path, error)) {
      std::cerr << "gifinfo: " << error << "\n";
      return 1;
    }
    return batch.Status();
  }
  const std::string& file = files[0];
  // A FIFO or a device would be read for ever, a directory not at all; a
  // missing file is the control's to report.
  struct stat st {};
  if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::cerr << "gifinfo: " << file << " is not a regular file\n";
    return 1;
  }

  if (check || !sheet_path.empty()) {
    if (!render_dir.empty()) {
      std::cerr << "gifinfo: --render goes alone, without --check or --sheet\n";
      return 2;
    }
    try {
      // With --sheet alone this stays 0, so a sheet full of differences still ends with success;
      // only --check turns differences into a status.
      int status = 0;
      if (!sheet_path.empty()) {
        const SheetResult sheet = WriteSheet(file, color_code, sheet_path, browser, verbose);
        if (!sheet.Written) {
          std::cerr << "gifinfo: " << sheet.Message << "\n";
          return 1;
        }
        // With --check as well, the sheet's message is held back so that standard output carries
        // the check's text or JSON and nothing else.
        if (!check) std::cout << sheet.Message << "\n";
      }
      if (check) {
        WorstStep worst;
        // The hook writes into worst, which therefore has to live until the check and WritePng are
        // done. Without --picture the hook is empty and no step is copied.
        const StepHook hook = picture_path.empty() ? StepHook() : worst.Hook();
        const CheckReport report =
            browser ? CheckBrowserFile(file, color_code, hook) : CheckFile(file, color_code, hook);
        if (!picture_path.empty() && report.Status == 3) worst.WritePng(report, picture_path);
        // File names and comments may hold bytes that are not UTF-8. The replacing handler turns
        // them into U+FFFD, where the default one would throw.
        if (json)
          std::cout << CheckJson(report).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        else
          std::cout << CheckText(report, verbose);
        status = report.Status;
      }
      return status;
    } catch (const std::exception& e) {
      std::cerr << "gifinfo: " << e.what() << "\n";
      return 1;
    }
  }

  if (!render_dir.empty()) {
    CreateFolders(render_dir);
    TColor background = clBtnFace;
    // Code 0 is kept from ColorOfCode. With --browser it becomes nullopt in the call below, which
    // renders over a checkerboard; without --color the browser render gets clBtnFace just as the
    // other does.
    if (color_code && *color_code != 0) background = *ColorOfCode(*color_code);
    try {
      const RenderResult r = browser ? RenderBrowserAnimation(file, render_dir,
                                                              color_code == 0u ? std::nullopt
                                                                               : std::optional<TColor>(background))
                                     : RenderAnimation(file, render_dir, background);
      // Only an error changes the status. An empty logical screen gives a note, "wrote 0 steps"
      // and status 0.
      if (r.error) std::cerr << "gifinfo: " << *r.error << "\n";
      if (r.note) std::cerr << "gifinfo: " << *r.note << "\n";
      std::cout << "wrote " << r.steps << " steps to " << render_dir << "\n";
      return r.error ? 1 : 0;
    } catch (const std::exception& e) {
      std::cerr << "gifinfo: " << e.what() << "\n";
      return 1;
    }
  }

  // Only --json can have brought --browser this far: the other options it goes with have returned
  // above, and alone it was refused.
  if (browser) {
    // --json --browser: what ShowGif plays.
    BrowserPlay play;
    play.Load(file);
    WriteBrowserReportJson(std::cout, play.Control(), play.Error());
    std::cout << "\n";
    return play.Error() ? 1 : 0;
  }
  // The report is written even when the load fails, with the error handed to it, so a reader of
  // the JSON gets an object in both cases and the status tells them apart.
  Play play;
  play.Load(file);
  const std::optional<std::string>& error = play.Error();
  if (json) {
    WriteReportJson(std::cout, play.Control(), error);
    std::cout << "\n";
  } else {
    WriteReportText(std::cout, play.Control(), error);
  }
  return error ? 1 : 0;
}
