/*
 * Carries a drop from names to one closing message box. Files and folders become Jobs whose
 * outputs are checked for clashes, then a single question covers the outputs that already exist.
 * Files are prepared first without a page colour; those that turn out to need one are collected,
 * and one choice from a list serves them all in a second attempt. Folders follow through
 * PrepareDroppedFolder. Every step records its outcome in the Job, and the end of PrepareDrop
 * builds the text and exit status from those records.
 */
#include "tools/gifprep/dropped_prep.h"

#include <functional>

#include "host/classic/color_codes.h"
#include "tools/common/frame_ranges.h"
#include "tools/gifprep/prep.h"

namespace {

// One dropped name on its way through PrepareDrop. Failed makes the later steps pass it over, and
// Said then already holds the reason. A job with neither Done nor Failed is still to be run or is
// waiting for a colour.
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
    // In "13: Blue" the colon is at 2 and the first character that is no colon, space or digit at
    // 4, giving "13" and "Blue". A line needs such a character, as substr throws when the search
    // finds none.
    names.push_back(line.substr(0, line.find(':')) + ": " + line.substr(line.find_first_not_of(": 0123456789")));
  }
  return names;
}

// Each dropped name's output: never one dropped file or folder written over
// or into another, nor two outputs on one.
std::vector<Job> Planned(const std::vector<std::string>& dropped, const std::string& kind,
                         const std::function<std::string(const std::string&)>& output) {
  std::vector<Job> jobs;
  for (const std::string& in : dropped) {
    Job job;
    job.In = in;
    job.Out = output(in);
    // The name is compared with every dropped one, its own input included, so an output equal to
    // its input is refused too.
    for (const std::string& other : dropped)
      if (SameName(job.Out, other))
        job.Said = "Nothing written for " + in + ": " + job.Out + " is one of the " + kind + " dropped.";
    // An earlier job that was itself refused writes nothing, so it does not claim its output and
    // this one may still have it.
    for (const Job& earlier : jobs)
      if (SameName(job.Out, earlier.Out) && earlier.Said.empty())
        job.Said = "Nothing written for " + in + ": " + job.Out + " is written for " + earlier.In + ".";
    job.Failed = !job.Said.empty();
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// One question before anything is replaced: for files, AskToReplace's; a
// folder that exists is written into, its files of the same names replaced.
bool AskToReplaceOrWriteInto(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  // With files alone the shared question is enough; the mixed wording below marks the folders,
  // because their other contents stay.
  if (folders.empty()) return AskToReplace("gifprep", files);
  if (files.empty() && folders.size() == 1)
    return AskYesNo("gifprep", folders[0] +
                                   " already exists.\n\nWrite the prepared files into it, replacing those of the "
                                   "same names?");
  std::string question = "These exist already:\n";
  for (const std::string& name : files) question += "\n" + name;
  for (const std::string& name : folders) question += "\n" + name + " (a folder)";
  return AskYesNo("gifprep", question + "\n\nReplace them, and in each folder the files of the same names?");
}

}  // namespace

int PrepareDrop(const Drop& drop) {
  const bool one = drop.Files.size() + drop.Folders.size() == 1;
  // A lone item gets blank lines between its parts; among several, each part is indented under its
  // item's line. PrepareDroppedFolder reads the lone case back from this string.
  const std::string between = one ? "\n\n" : "\n    ";
  bool failed = false;

  std::vector<Job> jobs =
      Planned(drop.Files, "files", [](const std::string& in) { return Beside(in, "-prepared.gif"); });
  std::vector<Job> folders =
      Planned(drop.Folders, "folders", [](const std::string& in) { return BesideFolder(in, "-prepared"); });
  std::vector<std::string> existing, existing_folders;
  // Refused jobs are left out, so the question names only outputs that would really be written.
  for (const Job& job : jobs)
    if (!job.Failed && Exists(job.Out)) existing.push_back(job.Out);
  for (const Job& job : folders)
    if (!job.Failed && Exists(job.Out)) existing_folders.push_back(job.Out);
  if (!(existing.empty() && existing_folders.empty()) && !AskToReplaceOrWriteInto(existing, existing_folders)) {
    // One file or folder, not to be replaced: nothing more to say.
    if (one) return 1;
    // A no holds back just the outputs that exist; jobs with new names still run. Marking these as
    // failed also makes the exit status 1.
    for (std::vector<Job>* kind : {&jobs, &folders})
      for (Job& job : *kind)
        if (!job.Failed && Exists(job.Out)) {
          job.Said = job.Out + " kept as it was.";
          job.Failed = true;
        }
  }

  // These point into jobs, which must not grow or be reordered from here on. The frame lists run
  // parallel to them by index.
  std::vector<Job*> need_colour;
  std::vector<std::vector<int>> need_colour_frames;
  for (Job& job : jobs) {
    if (job.Failed) continue;
    try {
      // Empty options carry no page colour, so a file that cannot do without one throws
      // PageColourNeeded and waits for the question below instead of failing.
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
    // The names are in the order of kColorCodes, so the chosen index serves both; index 12 is
    // reported as colour 13.
    const std::vector<std::string> colours = ColourNames();
    const std::optional<int> chosen = ChooseFromList("gifprep", text, colours);
    for (Job* job : need_colour) {
      // Cancel fails every waiting file, while those already written in the first pass stay.
      if (!chosen) {
        job->Said = (one ? "Nothing written.\n\n" : "Nothing written for " + job->In + ": ") +
                    std::string("it needs the colour the piece shows it over.");
        job->Failed = true;
        continue;
      }
      try {
        gifprep::Options options;
        options.PageRgb = PackedRgb(kColorCodes[*chosen].Value);
        // The second attempt has the colour set. The name is taken from after the first space of
        // its list entry, "Blue" from "13: Blue".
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

  // Each folder in child processes of its own, as gifprep --out runs it.
  for (Job& job : folders) {
    if (job.Failed) continue;
    bool folder_failed = false;
    job.Said = PrepareDroppedFolder(job.In, job.Out, between, folder_failed);
    // A folder counts as done only when the whole of it succeeded, though some of its files may
    // have been written.
    job.Done = !folder_failed;
    job.Failed = folder_failed;
  }

  int done = 0, folders_done = 0;
  std::string text;
  for (const std::vector<Job>* kind : {&jobs, &folders})
    for (const Job& job : *kind) {
      (kind == &jobs ? done : folders_done) += job.Done ? 1 : 0;
      // One failed job is enough to make the whole drop fail, in the box and in the exit status.
      failed = failed || job.Failed;
      if (!text.empty()) text += "\n";
      text += job.Said;
    }
  // For three files with two done and one folder done, the text opens with "Prepared 2 of 3
  // dropped files and 1 of 1 dropped folder."
  if (!one) {
    const size_t files = drop.Files.size();
    std::string counts = "Prepared " + std::to_string(done) + " of " + std::to_string(files) + " dropped " +
                         (files == 1 ? "file" : "files");
    if (!drop.Folders.empty())
      counts += " and " + std::to_string(folders_done) + " of " + std::to_string(drop.Folders.size()) +
                " dropped " + (drop.Folders.size() == 1 ? "folder" : "folders");
    text = counts + ".\n\n" + text;
  }
  ShowMessage("gifprep", text, failed);
  return failed ? 1 : 0;
}
