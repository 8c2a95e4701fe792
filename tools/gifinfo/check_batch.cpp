/*
 * Checks many GIFs by running the one-file check on each in a child process, then turns the
 * children's JSON into lines, counts and repair commands. CheckMany drives it: it makes a slot for
 * each input, Check fills slot i from its child, and FileLine words that slot's outcome. The
 * tallies are made after the run, so BatchJson, SummaryText and CheckBatch::Status give the whole
 * set's result only from then on. Status 0 counts as alike and 3 as different; any other value
 * counts as unreadable, so a file whose check broke off weighs on the batch too.
 */
#include "tools/gifinfo/check_batch.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "base/files.h"
#include "tools/common/batch.h"
#include "tools/common/child_process.h"
#include "tools/common/file_system.h"
#include "tools/common/path_text.h"
#include "tools/common/shell_words.h"
#include "tools/gifinfo/check_words.h"

namespace fs = std::filesystem;

namespace {

// A folder argument without its trailing separators: "art/" is art.
std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// Writes only to f, the slot for index. The index also names the picture, 7 giving 7.png, so
// checks sharing the scratch folder do not overwrite one another's output.
void Check(CheckedFile& f, const CheckBatchOptions& options, const std::string& scratch, size_t index) {
  std::vector<std::string> arguments{"--check", "--json"};
  if (options.Browser) arguments.push_back("--browser");
  if (options.ColorCode) arguments.insert(arguments.end(), {"--color", std::to_string(*options.ColorCode)});
  std::string picture;
  if (!options.ReportPath.empty() && !scratch.empty()) {
    picture = FromPath(ToPath(scratch) / (std::to_string(index) + ".png"));
    arguments.insert(arguments.end(), {"--picture", picture});
  }
  arguments.insert(arguments.end(), {"--", f.In.Path});
  const ChildResult child = RunSelf(arguments);
  // Status keeps its initial 1 and Report stays null, so the file counts as unreadable and Failure
  // supplies the reason.
  if (!child.Exited) {
    f.Failure = "the check stopped on this file: " + child.Failure;
    return;
  }
  try {
    f.Report = nlohmann::ordered_json::parse(child.Out);
    f.Status = f.Report.at("status").get<int>();
  } catch (const std::exception&) {
    // Parsing may have succeeded before status proved absent or no number, so the partial report
    // is dropped: BatchJson and Causes both ask whether Report is an object.
    f.Report = nullptr;
    f.Status = 1;
    f.Failure = "the check gave no report for this file (exit status " + std::to_string(child.Status) + ")";
    return;
  }
  if (!picture.empty() && FileExists(picture)) {
    // Kept in memory because CheckMany deletes the scratch folder before it returns.
    f.PicturePng = ReadFileBytes(picture);
    RemoveFile(picture);
  }
}

std::string Why(const CheckedFile& f) {
  // Failure is tested first because it goes with a null Report, on which value() would throw.
  if (!f.Failure.empty()) return f.Failure;
  const auto& error = f.Report.value("reference_error", nlohmann::ordered_json());
  return error.is_string() ? error.get<std::string>() : std::string("it cannot be read");
}

std::string FileLine(const CheckedFile& f, const CheckBatch& b) {
  std::string line = f.In.Path + ": ";
  if (f.Status == 0) return line + "shows as in a browser\n";
  if (f.Status != 3) return line + "cannot be read: " + Why(f) + "\n";
  std::string phrases;
  for (const std::string& cause : f.Causes())
    phrases += (phrases.empty() ? "" : "; ") + CausePhrase(cause, b.Options.Browser);
  if (b.Options.Browser) return line + "ShowGif shows it otherwise than a browser: " + phrases + "\n";
  return line + "needs gifprep: " + phrases + "\n  fix: " + FixCommand(f.In.Path, b.Options.ColorCode) + "\n";
}

nlohmann::ordered_json BatchJson(const CheckBatch& b) {
  nlohmann::ordered_json j;
  j["family"] = FamilyName(b.Options.Browser);
  j["page"] = b.Page;
  j["page_name"] = b.PageName;
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const CheckedFile& f : b.Files) {
    // A child's report is passed on whole; a null one is replaced by a small object, so each input
    // still has its entry.
    nlohmann::ordered_json one = f.Report.is_object() ? f.Report : nlohmann::ordered_json{{"file", f.In.Path},
                                                                                         {"status", f.Status},
                                                                                         {"failure", f.Failure}};
    one["file"] = f.In.Path;
    if (f.Status == 3 && !b.Options.Browser) one["fix_command"] = FixCommand(f.In.Path, b.Options.ColorCode);
    files.push_back(one);
  }
  j["files"] = files;
  nlohmann::ordered_json causes = nlohmann::ordered_json::array();
  for (const auto& [cause, count] : b.CauseCounts)
    causes.push_back({{"cause", cause}, {"phrase", CausePhrase(cause, b.Options.Browser)}, {"files", count}});
  j["summary"] = {{"files", b.Files.size()}, {"alike", b.Alike},     {"differ", b.Differ},
                  {"unreadable", b.Unreadable}, {"causes", causes}, {"status", b.Status()}};
  if (b.Differ > 0 && !b.Options.Browser) j["summary"]["fix_command"] = b.FixAll();
  j["problems"] = b.Given.Problems;
  return j;
}

}  // namespace

// Causes come in order of first appearance. Dropping repeats lets CheckMany count files rather
// than findings: a report with two findings of one cause adds 1 to that cause.
std::vector<std::string> CheckedFile::Causes() const {
  std::vector<std::string> out;
  if (!Report.is_object() || !Report.contains("differences")) return out;
  for (const auto& d : Report["differences"]) {
    const std::string cause = d.value("cause", std::string("other"));
    if (std::find(out.begin(), out.end(), cause) == out.end()) out.push_back(cause);
  }
  return out;
}

// Turns the name back into its enumerator by trying all kCauses of them; a name that matches none
// is worded as Other.
std::string CausePhrase(const std::string& name, bool browser) {
  Cause cause = Cause::Other;
  for (int c = 0; c < kCauses; ++c)
    if (name == CauseName(static_cast<Cause>(c))) cause = static_cast<Cause>(c);
  if (cause == Cause::Refused && browser) return "ShowGif refuses the file";
  return CauseWords(cause);
}

std::string FixCommand(const std::string& file, std::optional<uint32_t> color_code) {
  std::vector<std::string> words{"gifprep"};
  if (color_code) words.insert(words.end(), {"--color", std::to_string(*color_code)});
  const fs::path in = ToPath(file);
  // Only the last extension is replaced, so art/a.b.gif gives art/a.b-prepared.gif in the same
  // folder.
  const fs::path out = in.parent_path() / ToPath(FromPath(in.stem()) + "-prepared.gif");
  words.insert(words.end(), {file, FromPath(out)});
  return ShellCommand(words);
}

int CheckBatch::Status() const {
  // Unreadable input outranks differences: one unreadable file beside five that differ gives 1,
  // not 3.
  if (Unreadable > 0 || !Given.Problems.empty()) return 1;
  return Differ > 0 ? 3 : 0;
}

std::string CheckBatch::FixAll() const {
  std::vector<std::string> words{"gifprep"};
  if (Options.ColorCode) words.insert(words.end(), {"--color", std::to_string(*Options.ColorCode)});
  if (Arguments.size() == 1 && IsFolder(Arguments[0])) {
    // Without trimming, "art/" would give "art/-prepared", a folder inside the input; trimmed, it
    // gives "art-prepared" beside it.
    words.insert(words.end(), {"--out", Trimmed(Arguments[0]) + "-prepared", Arguments[0]});
  } else {
    words.insert(words.end(), {"--out", "prepared"});
    words.insert(words.end(), Arguments.begin(), Arguments.end());
  }
  return ShellCommand(words);
}

std::string SummaryText(const CheckBatch& b) {
  std::ostringstream out;
  for (const std::string& p : b.Given.Problems) out << p << "\n";
  const size_t n = b.Files.size();
  out << "checked " << n << (n == 1 ? " file" : " files") << " over " << b.PageName
      << (b.Page.empty() || b.Options.ColorCode == 0u ? "" : " (" + b.Page + ")") << ", as "
      << FamilyName(b.Options.Browser) << " shows them:\n";
  out << "  " << b.Alike << " show as in a browser\n";
  if (b.Differ > 0) {
    out << "  " << b.Differ
        << (b.Options.Browser ? " show otherwise (a fault of gifstage's, not of the files: gifprep does not help):\n"
                              : " need gifprep:\n");
    // These counts can add up to more than Differ, since a file with two causes is counted under
    // both.
    for (const auto& [cause, count] : b.CauseCounts)
      out << "    " << count << " " << CausePhrase(cause, b.Options.Browser) << "\n";
  }
  if (b.Unreadable > 0) out << "  " << b.Unreadable << " cannot be read\n";
  if (b.Differ > 0 && !b.Options.Browser) out << "to prepare them all: " << b.FixAll() << "\n";
  return out.str();
}

CheckBatch CheckMany(const std::vector<std::string>& arguments, const CheckBatchOptions& options) {
  CheckBatch b;
  b.Options = options;
  b.Arguments = arguments;
  b.Given = CollectInputs(arguments);
  for (const InputFile& in : b.Given.Files) {
    CheckedFile f;
    f.In = in;
    b.Files.push_back(std::move(f));
  }
  // The colour's words as the one-file check gives them.
  CheckReport page;
  // Must be set before DescribePage, which gives colour 0 its checkerboard wording only in browser
  // mode.
  page.Browser = options.Browser;
  DescribePage(page, options.ColorCode);
  b.PageName = page.PageName;
  b.Page = options.Browser && options.ColorCode == 0u ? "" : HexColor(page.Page);

  std::vector<std::string> paths;
  for (const CheckedFile& f : b.Files) paths.push_back(f.In.Path);
  const std::string scratch = options.ReportPath.empty() ? std::string() : NewTemporaryFolder("gifinfo-report");
  RunInOrder(
      b.Files.size(), options.Jobs, [&](size_t i) { Check(b.Files[i], options, scratch, i); },
      [&](size_t i) {
        // With Json set nothing is printed here, so that stdout holds a single JSON document.
        if (!options.Json) std::cout << FileLine(b.Files[i], b) << std::flush;
      },
      "checking", [&](size_t i) { return b.Files[i].In.Path; }, LargestFirst(paths));
  if (!scratch.empty()) {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing away a finished batch.
    fs::remove_all(ToPath(scratch), ec);
  }

  std::map<std::string, int> counts;
  std::vector<std::string> order;
  for (const CheckedFile& f : b.Files) {
    (f.Status == 0 ? b.Alike : f.Status == 3 ? b.Differ : b.Unreadable)++;
    for (const std::string& cause : f.Causes()) {
      // The map sorts by name, so order separately remembers which cause was met first.
      if (counts[cause]++ == 0) order.push_back(cause);
    }
  }
  for (const std::string& cause : order) b.CauseCounts.emplace_back(cause, counts[cause]);
  // Stability keeps first-met order among equals: counts of 2, 5 and 2 come out as the second, the
  // first, then the third.
  std::stable_sort(b.CauseCounts.begin(), b.CauseCounts.end(),
                   [](const auto& x, const auto& y) { return x.second > y.second; });

  // The replace handler substitutes invalid UTF-8, as a file name may hold, where dump would
  // otherwise throw.
  if (options.Json)
    std::cout << BatchJson(b).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  else
    std::cout << SummaryText(b);
  return b;
}
