/*
 * Replaces whole files through a temporary neighbour and appends to files with rollback.
 * WriteFileWhole resolves links, fills and closes the temporary file, then renames it; FirstError
 * keeps the errno of the step that failed while cleanup goes on. AppendLogLine adds to
 * AppendToFile a report that WriteFailureNote limits to one per run of failures.
 */
#include "platform/core/file_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr mode_t kNewFileMode = 0644;

// The file a link at `path` stands for; `path` when it is none.
std::string Followed(const std::string& path) {
  struct stat st;
  // Without following the link, the later rename would replace the link itself and leave the file
  // behind it unchanged.
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  return target;
}

// Keeps the first error of a sequence of steps.
struct FirstError {
  int error = 0;
  bool Step(bool ok) {
    // A callback may fail without setting errno; EIO then stands in, so a failure never reports 0.
    if (!ok && error == 0) error = errno ? errno : EIO;
    return ok;
  }
};

}  // namespace

bool WriteFileWhole(const std::string& path, const std::function<bool(FILE*)>& write) {
  const std::string target = Followed(path);
  struct stat st;
  const bool existed = stat(target.c_str(), &st) == 0;
  // Made in the target's own folder because rename cannot move a file across file systems.
  std::string part = target + ".XXXXXX";
  const int fd = mkstemp(part.data());
  if (fd < 0) return false;
  // mkstemp creates the file with mode 0600, so the wanted mode has to be set explicitly.
  fchmod(fd, existed ? (st.st_mode & 07777) : kNewFileMode);
  FirstError first;
  FILE* file = fdopen(fd, "wb");
  if (!first.Step(file != nullptr)) {
    close(fd);
  } else {
    errno = 0;
    const bool written = first.Step(write(file)) && first.Step(std::fflush(file) == 0 && !std::ferror(file));
    // Runs even after a failed write, since fclose also releases the descriptor.
    const bool closed = first.Step(std::fclose(file) == 0);
    if (written && closed && first.Step(rename(part.c_str(), target.c_str()) == 0)) return true;
  }
  unlink(part.c_str());
  // Restored last because unlink may have changed errno.
  errno = first.error;
  return false;
}

bool WriteFileWhole(const std::string& path, std::string_view bytes) {
  return WriteFileWhole(path, [bytes](FILE* file) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  });
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  bool made = false;
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL shows whether this call made the file; only then may a failure remove it below.
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    made = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);  // made meanwhile
  }
  if (fd < 0) return false;
  struct stat st;
  const off_t before = fstat(fd, &st) == 0 ? st.st_size : -1;
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    // A write may take only part: of 100 bytes 60 may go in, and the next round offers the other
    // 40.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += size_t(n);
  }
  if (error && done > 0 && before >= 0) {
    // Takes back the part that went in; a file that cannot shrink keeps it.
    const int kept = ftruncate(fd, before);
    static_cast<void>(kept);
  }
  if (close(fd) != 0 && !error) error = errno;
  if (!error) return true;
  if (made) unlink(path.c_str());
  errno = error;
  return false;
}

bool AppendLogLine(const std::string& path, std::string_view line) {
  static WriteFailureNote note;
  if (AppendToFile(path, line)) {
    note.Succeeded();
    return true;
  }
  if (note.Failed()) {
    std::fprintf(stderr, "log %s cannot be written (%s): its lines are lost until it can\n", path.c_str(),
                 std::strerror(errno));
  }
  return false;
}

// test_and_set answers the old value in one atomic step, so of several threads failing together
// only one gets true.
bool WriteFailureNote::Failed() { return !told_.test_and_set(); }

void WriteFailureNote::Succeeded() { told_.clear(); }
