// Writing the output whole, on POSIX systems: a temporary file beside it,
// renamed into place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/gifprep/prep.h"

namespace gifprep {

void WriteWhole(const std::string& path, const gifwriter::Bytes& bytes) {
  // Beside the output, so that the rename stays on one file system.
  std::string temporary = path + ".gifprep-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw PrepError("cannot write beside " + path + ": " + std::strerror(errno));
  std::string failure;
  for (size_t done = 0; done < bytes.size() && failure.empty();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n == 0 || errno != EINTR)
      failure = std::strerror(n == 0 ? EIO : errno);
  }
  // mkstemp makes the file for its owner only; give it the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  if (failure.empty() && fchmod(fd, 0666 & ~mask) != 0) failure = std::strerror(errno);
  if (close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (failure.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) failure = std::strerror(errno);
  if (!failure.empty()) {
    std::remove(temporary.c_str());
    throw PrepError("cannot write " + path + ": " + failure);
  }
}

}  // namespace gifprep
