// How the project's tools take their command lines (CLI11): help and
// --version exit 0, a usage error prints its message and exits 2.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

// Parses argv into app. Returns the status to exit with when the tool is not
// to go on (help or the version asked for, or a usage error), none otherwise.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  // The options are the same on every system: on Windows, CLI11 would take
  // a word starting with "/" for an option, where it is a path from the root.
  app.allow_windows_style_options(false);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }
  return std::nullopt;
}
