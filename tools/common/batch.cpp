/*
 * Runs numbered work items on several threads while the calling thread hands out their results in
 * index order, along with small helpers for such a run. Workers and caller share one mutex:
 * workers claim items and mark them finished under it, and the caller wakes on changes, reports
 * the unbroken run of finished items and redraws the progress line. Work, reports and drawing
 * happen with the mutex released, so a slow one does not keep workers from claiming items.
 */
#include "tools/common/batch.h"
#include "tools/common/file_system.h"
#include "tools/common/path_text.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

std::string NewTemporaryFolder(const std::string& prefix) {
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(getpid());
#endif
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  for (int n = 0; n < 1000; ++n) {
    const std::filesystem::path folder = base / (prefix + "-" + std::to_string(process) + "-" + std::to_string(n));
    // False without an error means the folder exists already, so the next number is tried rather
    // than sharing it.
    if (std::filesystem::create_directory(folder, ec)) return FromPath(folder);
  }
  return {};
}

std::vector<size_t> LargestFirst(const std::vector<std::string>& paths) {
  std::vector<std::pair<uintmax_t, size_t>> sized;
  for (size_t i = 0; i < paths.size(); ++i) {
    sized.emplace_back(FileSize(paths[i]).value_or(0), i);
  }
  // Equal sizes keep their given order: 5, 9, 5 gives 1, 0, 2. Unreadable files count as 0 and go
  // last.
  std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<size_t> order;
  for (const auto& s : sized) order.push_back(s.second);
  return order;
}

int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

bool ErrorsOnTerminal() {
#ifdef _WIN32
  // _isatty says yes to NUL as well: only a console counts.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

namespace {

class ProgressLine {
 public:
  explicit ProgressLine(bool shown) : shown_(shown) {}
  void Show(const std::string& text) {
    if (!shown_) return;
    // Wider than a console line would wrap and leave its start behind.
    std::string line = text.size() > 78 ? text.substr(0, 75) + "..." : text;
    const size_t width = line.size();
    // Spaces cover the rest of a longer line: after 30 characters, a line of 20 gets 10.
    if (line.size() < width_) line.append(width_ - line.size(), ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    width_ = width;
  }
  void Wipe() {
    if (!shown_ || width_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(stderr);
    width_ = 0;
  }

 private:
  bool shown_;
  size_t width_ = 0;
};

}  // namespace

void RunInOrder(size_t count, int jobs, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done, const std::string& verb,
                const std::function<std::string(size_t)>& name, const std::vector<size_t>& start) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> finished(count, 0);
  size_t next = 0, finished_count = 0, latest = 0;
  size_t events = 0;  // starts and ends, for the waiting below
  auto worker = [&] {
    for (;;) {
      size_t i;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        if (next == count) return;
        i = start.size() == count ? start[next] : next;
        ++next;
        latest = i;
        ++events;
      }
      changed.notify_all();
      work(i);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        finished[i] = 1;
        ++finished_count;
        ++events;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  // A jobs value of 0 or less still gives one thread; a count of 0 gives none and skips the loop
  // below.
  const size_t n = std::min<size_t>(count, static_cast<size_t>(std::max(1, jobs)));
  for (size_t t = 0; t < n; ++t) threads.emplace_back(worker);

  ProgressLine progress(ErrorsOnTerminal());
  size_t reported = 0, seen = 0;
  std::unique_lock<std::mutex> lock(mutex);
  while (reported < count) {
    // Comparing counters catches changes made while the lock was released, whose notification
    // nobody was waiting for.
    changed.wait(lock, [&] { return events != seen; });
    seen = events;
    // With 0 and 2 finished but 1 running, ready stops at 1, and 2 is held back.
    size_t ready = reported;
    while (ready < count && finished[ready]) ++ready;
    const size_t finished_now = finished_count, shown = latest;
    lock.unlock();
    if (ready > reported) progress.Wipe();
    for (; reported < ready; ++reported) done(reported);
    if (reported < count)
      progress.Show("[" + std::to_string(finished_now) + "/" + std::to_string(count) + "] " + verb + " " + name(shown));
    lock.lock();
  }
  // Workers need the mutex to see that nothing is left, so joining with it held could hang.
  lock.unlock();
  progress.Wipe();
  for (std::thread& t : threads) t.join();
}
