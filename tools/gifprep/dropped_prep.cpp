#include "tools/gifprep/dropped_prep.h"

#include "host/color_codes.h"
#include "tools/common/frame_ranges.h"
#include "tools/gifprep/prep.h"
#include "tools/play/load_error.h"

namespace {

// A dropped folder: the place for the folder modes to take it. Returns
// whether they did; none does yet.
bool PrepareDroppedFolder(const std::string&, std::string&) { return false; }

struct Job {
  std::string In, Out;
  std::string Said;  // what the box says of it
  bool Done = false, Failed = false;
};

std::string Wrote(const Job& job, const gifprep::Prepared& p, const std::string& indent) {
  std::string text = "Wrote " + job.Out + ": " + std::to_string(p.Frames) + (p.Frames == 1 ? " frame, " : " frames, ") +
                     std::to_string(p.Gif.size()) + " bytes (" + job.In + ": " + std::to_string(p.InputBytes) +
                     " bytes).";
  for (const std::string& w : p.Warnings) text += indent + "Warning: " + w + ".";
  return text;
}

// The colour codes and their names, "13: Blue", as the piece gives them.
std::vector<std::string> ColourNames() {
  std::vector<std::string> names;
  for (const ColorCode& code : kColorCodes) {
    const std::string line = code.CatalogueLine;
    names.push_back(line.substr(0, line.find(':')) + ": " + line.substr(line.find_first_not_of(": 0123456789")));
  }
  return names;
}

}  // namespace

int PrepareDrop(const Drop& drop) {
  const bool one = drop.Files.size() + drop.Folders.size() + drop.Missing.size() == 1;
  const std::string between = one ? "\n\n" : "\n    ";
  std::vector<Job> jobs;
  std::vector<std::string> said;  // folders and names that name nothing
  bool failed = false;
  for (const std::string& folder : drop.Folders) {
    std::string line;
    if (!PrepareDroppedFolder(folder, line))
      line = folder + " is a folder: gifprep prepares the GIF files dropped on it, not folders.";
    said.push_back(line);
    failed = true;
  }
  for (const std::string& name : drop.Missing) said.push_back(CannotOpenText(name));
  failed = failed || !drop.Missing.empty();

  // Never one dropped file written over another, nor two outputs on one.
  for (const std::string& in : drop.Files) {
    Job job;
    job.In = in;
    job.Out = Beside(in, "-prepared.gif");
    for (const std::string& other : drop.Files)
      if (SameName(job.Out, other))
        job.Said = "Nothing written for " + in + ": " + job.Out + " is one of the files dropped.";
    for (const Job& earlier : jobs)
      if (SameName(job.Out, earlier.Out) && earlier.Said.empty())
        job.Said = "Nothing written for " + in + ": " + job.Out + " is written for " + earlier.In + ".";
    job.Failed = !job.Said.empty();
    jobs.push_back(std::move(job));
  }
  std::vector<std::string> existing;
  for (const Job& job : jobs)
    if (!job.Failed && Exists(job.Out)) existing.push_back(job.Out);
  if (!existing.empty() && !AskToReplace("gifprep", existing)) {
    // One file, not to be replaced: nothing more to say.
    if (one) return 1;
    for (Job& job : jobs)
      if (!job.Failed && Exists(job.Out)) {
        job.Said = job.Out + " kept as it was.";
        job.Failed = true;
      }
  }

  std::vector<Job*> need_colour;
  std::vector<std::vector<int>> need_colour_frames;
  for (Job& job : jobs) {
    if (job.Failed) continue;
    try {
      job.Said = Wrote(job, gifprep::PrepareFile(job.In, job.Out, {}), between);
      job.Done = true;
    } catch (const gifprep::PageColourNeeded& e) {
      need_colour.push_back(&job);
      need_colour_frames.push_back(e.Frames);
    } catch (const std::exception& e) {
      job.Said = (one ? "Nothing written.\n\n" : "Nothing written for " + job.In + ": ") + std::string(e.what());
      job.Failed = true;
    }
  }
  if (!need_colour.empty()) {
    // The control shows the page through a frame only where the frame has
    // the colour of its own bottom-left pixel: where that pixel cannot be
    // the page, the page must be painted in, in the colour the piece shows.
    std::string text;
    if (need_colour.size() == 1)
      text = need_colour[0]->In + " lets the page show through in " + FrameRanges(need_colour_frames[0]) +
             ", where the control cannot leave it transparent.";
    else {
      text = "These files let the page show through where the control cannot leave it transparent:\n";
      for (size_t i = 0; i < need_colour.size(); ++i)
        text += "\n" + need_colour[i]->In + " (" + FrameRanges(need_colour_frames[i]) + ")";
    }
    text += "\n\ngifprep can fill the transparent parts with the colour the piece shows " +
            std::string(need_colour.size() == 1 ? "the file" : "them") +
            " over: choose it (the colour code given to DisplayAnimatedGif), or Cancel to write nothing for " +
            (need_colour.size() == 1 ? "it." : "them.");
    const std::vector<std::string> colours = ColourNames();
    const std::optional<int> chosen = ChooseFromList("gifprep", text, colours);
    for (Job* job : need_colour) {
      if (!chosen) {
        job->Said = (one ? "Nothing written.\n\n" : "Nothing written for " + job->In + ": ") +
                    std::string("it needs the colour the piece shows it over.");
        job->Failed = true;
        continue;
      }
      try {
        gifprep::Options options;
        options.PageRgb = PackedRgb(kColorCodes[*chosen].Value);
        job->Said = Wrote(*job, gifprep::PrepareFile(job->In, job->Out, options), between) + between +
                    "Filled with colour " + std::to_string(*chosen + 1) + " (" +
                    colours[static_cast<size_t>(*chosen)].substr(colours[static_cast<size_t>(*chosen)].find(' ') + 1) +
                    "): the file shows right over that colour only.";
        job->Done = true;
      } catch (const std::exception& e) {
        job->Said = (one ? "Nothing written.\n\n" : "Nothing written for " + job->In + ": ") + std::string(e.what());
        job->Failed = true;
      }
    }
  }

  int done = 0;
  std::string text;
  for (const Job& job : jobs) {
    done += job.Done ? 1 : 0;
    failed = failed || job.Failed;
    if (!text.empty()) text += "\n";
    text += job.Said;
  }
  for (const std::string& line : said) text += (text.empty() ? "" : "\n") + line;
  if (!one) {
    const size_t all = drop.Files.size() + drop.Folders.size() + drop.Missing.size();
    text = "Prepared " + std::to_string(done) + " of " + std::to_string(all) + " dropped files.\n\n" + text;
  }
  ShowMessage("gifprep", text, failed);
  return failed ? 1 : 0;
}
