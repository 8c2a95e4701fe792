/*
 * Prepares many GIF files in one run, each in a child process of this same program, so that a
 * child that dies costs one file and not the batch. PrepareMany first settles every output path
 * and refuses the whole run before anything is written if one is unsuitable. It then starts the
 * workers, and each runs PrepareAsPart and prints its result as JSON. The parent parses that into
 * the file's Outcome, from which both the line per file and the closing summary are made, so the
 * keys written on one side must match those read on the other.
 */
#include "tools/gifprep/prep_batch.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "base/files.h"
#include "host/classic/color_codes.h"
#include "tools/common/batch.h"
#include "tools/common/child_process.h"
#include "tools/common/file_system.h"
#include "tools/common/inputs.h"
#include "tools/common/path_text.h"
#include "tools/gifinfo/check.h"
#include "tools/gifinfo/check_batch.h"
#include "tools/gifprep/prep.h"

namespace fs = std::filesystem;

namespace gifprep {
namespace {

// Outcome stays null until the file's worker has ended; it must be an object before FileLine or
// the summary reads it, since value() throws on null.
struct Planned {
  InputFile In;
  std::string Out;
  nlohmann::ordered_json Outcome;
};

// The same file by another name counts as the file: a link, "." or "..".
fs::path Canonical(const std::string& text) {
  // weakly_canonical resolves the part of the path that exists and tidies the rest, so it also
  // serves outputs not yet written. If it fails, the path is only made absolute and normalised,
  // with links left as they are.
  std::error_code ec;
  const fs::path path = ToPath(text);
  const fs::path p = fs::weakly_canonical(path, ec);
  return ec ? fs::absolute(path, ec).lexically_normal() : p;
}

// Compares whole path components, so /a/bc is not within /a/b, though its text begins the same. A
// folder counts as within itself.
bool Within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// The output of each input, or why the run may not write them.
std::optional<std::string> Plan(const Inputs& given, const std::string& out_dir, std::vector<Planned>& plan) {
  // A folder that doesn't exist yet is accepted; PrepareMany creates it later.
  if (NameExists(out_dir) && !IsFolder(out_dir)) return out_dir + " is not a folder";
  const fs::path dir = Canonical(out_dir);
  for (const std::string& folder : given.Folders)
    if (Within(dir, Canonical(folder)))
      return "the output folder " + out_dir + " is inside the folder " + folder +
             " given as input: its prepared files would be read as inputs the next time; choose a folder outside it";
  // Both sets are filled before any output is looked at, because an output may clash with an input
  // that comes later in the list.
  std::set<fs::path> inputs;
  std::set<FileIdentity> input_files;  // each input's file, once
  for (const InputFile& in : given.Files) {
    inputs.insert(Canonical(in.Path));
    if (const std::optional<FileIdentity> id = IdentityOf(in.Path)) input_files.insert(*id);
  }
  std::map<fs::path, std::string> taken;  // output -> the input written there
  for (const InputFile& in : given.Files) {
    const std::string out = FromPath(ToPath(out_dir) / ToPath(in.Relative));
    const fs::path key = Canonical(out);
    // When the key is taken already, emplace changes nothing and at points to the input that
    // claimed it first.
    const auto [at, fresh] = taken.emplace(key, in.Path);
    if (!fresh) {
      // The same input given twice is planned once. Different inputs with one output, such as
      // x/a.gif and y/a.gif when both have the relative path a.gif, refuse the run, as one would
      // overwrite the other.
      if (Canonical(at->second) == Canonical(in.Path)) continue;  // given twice
      return "both " + at->second + " and " + in.Path + " would be written to " + out;
    }
    bool is_input = inputs.count(key) != 0;
    if (!is_input) {
      // The path alone can miss an input that goes by another name, so an output that exists is
      // also compared by file identity.
      const std::optional<FileIdentity> id = IdentityOf(out);
      is_input = id && input_files.count(*id) != 0;
    }
    if (is_input) return out + " is an input: gifprep --out never writes over a file it was given";
    plan.push_back({in, out, nullptr});
  }
  return std::nullopt;
}

std::string Phrases(const nlohmann::ordered_json& outcome) {
  std::string out;
  for (const auto& cause : outcome.value("causes", nlohmann::ordered_json::array()))
    out += (out.empty() ? "" : "; ") + CausePhrase(cause.get<std::string>(), false);
  return out;
}

// Every form ends in a newline, which PrepareMany counts on when it strips the last character. An
// outcome that is missing or unknown reads as not prepared.
std::string FileLine(const Planned& p, const BatchOptions& options) {
  const std::string outcome = p.Outcome.value("outcome", std::string());
  std::string message = p.Outcome.value("message", std::string());
  if (p.Outcome.value("needs_page_colour", false)) message += " " + options.PageColourAdvice;
  if (outcome == "copied") return p.In.Path + " -> " + p.Out + ": shows as in a browser already: copied unchanged\n";
  if (outcome == "unreadable") return p.In.Path + ": cannot be read: " + message + "\n";
  if (outcome != "prepared") return p.In.Path + ": not prepared: " + message + "\n";
  const int frames = p.Outcome.value("frames", 0);
  std::string line = p.In.Path + " -> " + p.Out + ": prepared (" + Phrases(p.Outcome) + "): " +
                     std::to_string(frames) + (frames == 1 ? " frame, " : " frames, ") +
                     std::to_string(p.Outcome.value("bytes", 0)) + " bytes (" +
                     std::to_string(p.Outcome.value("input_bytes", 0)) + " bytes in)\n";
  for (const auto& w : p.Outcome.value("warnings", nlohmann::ordered_json::array()))
    line += "  warning: " + w.get<std::string>() + "\n";
  return line;
}

}  // namespace

// Failures become outcomes in the JSON instead of leaving as exceptions, so the parent learns the
// reason for each file.
nlohmann::ordered_json PrepareAsPart(const std::string& in, const std::string& out,
                                     std::optional<uint32_t> color_code) {
  nlohmann::ordered_json j;
  try {
    const CheckReport report = CheckFile(in, color_code);
    if (report.Status == 1) {
      j["outcome"] = "unreadable";
      j["message"] = report.ReferenceError.value_or("it cannot be read");
      return j;
    }
    // No difference was found, so the input's own bytes are written and Prepare is not run.
    if (report.Status == 0) {
      const std::string bytes = ReadFileBytes(in);
      WriteWhole(out, gifwriter::Bytes(bytes.begin(), bytes.end()));
      j["outcome"] = "copied";
      j["bytes"] = bytes.size();
      return j;
    }
    nlohmann::ordered_json causes = nlohmann::ordered_json::array();
    for (const Finding& f : report.Differences) {
      // Each cause is kept once per file, in the order first met, so the summary's counts are of
      // files and not of findings.
      if (std::find(causes.begin(), causes.end(), CauseName(f.Why)) == causes.end()) causes.push_back(CauseName(f.Why));
    }
    j["causes"] = causes;
    Options options;
    if (color_code) options.PageRgb = PackedRgb(*ColorOfCode(*color_code));
    const Prepared prepared = PrepareFile(in, out, options);
    // Set after PrepareFile has returned: if it throws, the handlers below set the outcome
    // instead.
    j["outcome"] = "prepared";
    j["frames"] = prepared.Frames;
    j["bytes"] = prepared.Gif.size();
    j["input_bytes"] = prepared.InputBytes;
    j["warnings"] = prepared.Warnings;
    j["quantised_frames"] = prepared.QuantisedFrames;
  } catch (const PageColourNeeded& e) {
    j["outcome"] = "not_prepared";
    j["message"] = e.what();
    j["needs_page_colour"] = true;
  } catch (const std::exception& e) {
    j["outcome"] = "not_prepared";
    j["message"] = e.what();
  }
  return j;
}

BatchResult PrepareMany(const std::vector<std::string>& arguments, const BatchOptions& options) {
  BatchResult r;
  const Inputs given = CollectInputs(arguments);
  std::vector<Planned> plan;
  // A refusal may leave plan partly filled, so the run ends here, before any folder is made.
  if (const std::optional<std::string> refusal = Plan(given, options.OutDir, plan)) {
    std::cerr << "gifprep: " << *refusal << "; nothing written\n";
    r.Status = 2;
    return r;
  }
  // The folders must stand before the workers start, since each writes a temporary file beside its
  // output.
  for (const Planned& p : plan) CreateFolders(FromPath(ToPath(p.Out).parent_path()));
  std::vector<std::string> paths;
  for (const Planned& p : plan) paths.push_back(p.In.Path);
  // Jobs may run at once, but each writes only the Outcome of its own element, and plan no longer
  // changes size.
  RunInOrder(
      plan.size(), options.Jobs,
      [&](size_t i) {
        std::vector<std::string> words{"--batch-worker"};
        if (options.ColorCode) words.insert(words.end(), {"--color", std::to_string(*options.ColorCode)});
        // The "--" ends the options, so a file name that begins with a dash is still read as a
        // path.
        words.insert(words.end(), {"--", plan[i].In.Path, plan[i].Out});
        const ChildResult child = RunSelf(words);
        try {
          plan[i].Outcome = nlohmann::ordered_json::parse(child.Out);
        } catch (const std::exception&) {
          // A child that died or printed something other than JSON gets an outcome made up here,
          // so its file is still reported and counted.
          plan[i].Outcome = {{"outcome", "not_prepared"},
                             {"message", child.Exited ? "gifprep stopped on this file (exit status " +
                                                            std::to_string(child.Status) + ")"
                                                      : "gifprep stopped on this file: " + child.Failure}};
        }
      },
      [&](size_t i) { std::cout << FileLine(plan[i], options) << std::flush; }, "preparing",
      [&](size_t i) { return plan[i].In.Path; }, LargestFirst(paths));

  std::map<std::string, int> counts;
  std::vector<std::string> order;
  for (const Planned& p : plan) {
    const std::string outcome = p.Outcome.value("outcome", std::string());
    if (outcome == "copied") {
      ++r.Copied;
    } else if (outcome == "prepared") {
      ++r.Prepared;
      if (!p.Outcome.value("warnings", nlohmann::ordered_json::array()).empty()) ++r.Warned;
      // The first file with a cause finds its count at 0 and adds the cause to order, which so
      // keeps the order of first appearance that the map, sorted by name, would lose.
      for (const auto& cause : p.Outcome.value("causes", nlohmann::ordered_json::array()))
        if (counts[cause.get<std::string>()]++ == 0) order.push_back(cause.get<std::string>());
    } else {
      ++(outcome == "unreadable" ? r.Unreadable : r.NotPrepared);
      std::string line = FileLine(p, options);
      line.pop_back();
      r.NotPreparedLines.push_back(line);
    }
  }
  std::vector<std::pair<std::string, int>> causes;
  for (const std::string& c : order) causes.emplace_back(c, counts[c]);
  // The commonest cause comes first, and ties stay in order of appearance: counts of 2, 5 and 2
  // become 5, 2 and 2.
  std::stable_sort(causes.begin(), causes.end(), [](const auto& x, const auto& y) { return x.second > y.second; });

  std::ostringstream s;
  for (const std::string& p : given.Problems) s << p << "\n";
  // This report is filled only to get the page's name for the heading.
  CheckReport page;
  DescribePage(page, options.ColorCode);
  s << plan.size() << (plan.size() == 1 ? " file" : " files") << " into " << options.OutDir << ", for "
    << FamilyName(false) << " over " << page.PageName << ":\n";
  s << "  " << r.Copied << " showed as in a browser already: copied unchanged\n";
  s << "  " << r.Prepared << " prepared" << (r.Prepared > 0 ? ", because:" : "") << "\n";
  for (const auto& [cause, count] : causes) s << "    " << count << " " << CausePhrase(cause, false) << "\n";
  if (r.Warned > 0)
    s << "    " << r.Warned << (r.Warned == 1 ? " of them with warnings" : " of them with warnings")
      << " (what the control still shows otherwise, above)\n";
  if (r.NotPrepared > 0) s << "  " << r.NotPrepared << " not prepared (why, above)\n";
  if (r.Unreadable > 0) s << "  " << r.Unreadable << " cannot be read\n";
  r.Summary = s.str();
  std::cout << r.Summary;
  // Arguments with problems give 1 even when every planned file succeeded; warnings alone leave
  // the status 0.
  r.Status = r.NotPrepared + r.Unreadable > 0 || !given.Problems.empty() ? 1 : 0;
  return r;
}

}  // namespace gifprep
