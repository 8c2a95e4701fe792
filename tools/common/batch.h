// Work over many files on the machine's cores, with progress on a terminal.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The cores to use when the command line gives no --jobs.
int DefaultJobs();

// Whether the standard error goes to a terminal (a console on Windows):
// the progress line is shown there and nowhere else, so that a file or a
// pipe receives the results alone.
bool ErrorsOnTerminal();

// Runs work(i) for every i below count on up to jobs threads, and done(i)
// on the calling thread in the order of i, each as soon as it and all before
// it are finished: output comes in a fixed order, yet as it is ready. Work
// starts in the order of start (all of 0 to count - 1), or of i. On a
// terminal a line "[DONE/COUNT] verb NAME" on the standard error follows
// the work; name(i) names item i. done(i) may print: the line is wiped first.
void RunInOrder(size_t count, int jobs, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done, const std::string& verb,
                const std::function<std::string(size_t)>& name, const std::vector<size_t>& start = {});

// The order to start files in: the largest first, so that a long file does
// not start last and leave the other cores idle while it runs.
std::vector<size_t> LargestFirst(const std::vector<std::string>& paths);

// A new, empty folder in the system's temporary folder for a run's own
// files, named with prefix and the process; empty when none can be made.
std::string NewTemporaryFolder(const std::string& prefix);
