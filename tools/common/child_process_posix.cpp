/*
 * Starts the running program again as a child, collects what it prints, then learns how it ended.
 * The order matters: the parent closes its own write end after the spawn, reads until the pipe
 * ends and only then waits, since a child with more output than the pipe holds would block if
 * nobody read. A failed start or a signal leaves Exited false, with the reason in Failure.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "tools/common/child_process.h"

extern char** environ;

namespace {

std::string OwnPath() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

ChildResult RunSelf(const std::vector<std::string>& arguments) {
  ChildResult r;
  static const std::string self = OwnPath();
  if (self.empty()) {
    r.Failure = "cannot find the program's own file";
    return r;
  }
  std::vector<std::string> words{self};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must stay unchanged until the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // Close-on-exec: a child started by another thread meanwhile holds no
  // end of this pipe, so the read below ends when this child does.
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    r.Failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy on descriptor 1 loses close-on-exec, so it stays open in the child's program.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  // posix_spawn returns the error number itself, not through errno.
  if (spawned != 0) {
    close(pipe_fds[0]);
    r.Failure = std::string("cannot start ") + self + ": " + std::strerror(spawned);
    return r;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(pipe_fds[0], chunk, sizeof chunk);
    if (n > 0)
      r.Out.append(chunk, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    r.Exited = true;
    r.Status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.Failure = std::string("stopped by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                strsignal(WTERMSIG(status)) + ")";
  } else {
    r.Failure = "stopped";
  }
  return r;
}
