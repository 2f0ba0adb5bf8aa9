#include "platform/outputs/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/charset/quote.h"
#include "platform/host/stop_signals.h"

namespace pc89 {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

// The descriptor a path names in this process (/dev/stdout, /dev/fd/3,
// /proc/self/fd/3), or -1. Such a path is the caller's own stream: it is
// written through a copy of the descriptor, never replaced.
int OwnDescriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    const size_t n = std::strlen(prefix);
    // At most nine digits may follow the prefix, so the number built below cannot overflow an int.
    if (path.compare(0, n, prefix) != 0 || path.size() == n || path.size() > n + 9) continue;
    int fd = 0;
    for (size_t i = n; i < path.size(); ++i) {
      // A name such as /dev/fd/3x is no descriptor and is handled as an ordinary path.
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

// A path as a message shows it: escaped, but whole, since it says where
// the file is (PATH_MAX bounds it).
std::string QuotePath(const std::string& path) { return QuoteForMessage(path, std::string::npos); }

// A name of descriptor `fd` that linkat can follow to its file.
std::string FdLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Six letters that make a temporary name nobody else picks.
std::string RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  // Without blocking, this can fail while the kernel's random pool is not ready; the clock and
  // process id then serve. A clash is still harmless, because Open creates the file exclusively
  // and tries another name.
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    unsigned long v = static_cast<unsigned long>(t.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(v >>= 5);
  }
  std::string s;
  // The size less one leaves out the terminating zero, giving 62 letters: byte 200 picks index 14,
  // 'o'.
  for (unsigned char b : bytes) s += kLetters[b % (sizeof kLetters - 1)];
  return s;
}

// Where a named temporary file of `path` begins: hidden, beside it, with
// the machine and the process that made it, so that a later run can tell a
// leftover of a dead run of ours from anyone else's file. Short enough for
// the file system's name limit.
std::string TemporaryStem(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  uint32_t hash = 2166136261u;
  for (const char* p = host; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  char tag[24];
  std::snprintf(tag, sizeof tag, "%08x-", hash);
  return dir + "." + path.substr(dir.size(), 200) + ".pc89-" + tag;
}

// Removes the named temporary files of `path` that runs of ours on this
// machine left when they were killed: their process is gone, and they are
// the user's own regular files.
void RemoveLeftovers(const std::string& path) {
  const std::string stem = TemporaryStem(path);
  const size_t slash = stem.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : stem.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? stem : stem.substr(slash + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    // PID-XXXXXX after the stem.
    const std::string_view rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6 || dash > 9) continue;
    long pid = 0;
    bool digits = true;
    for (size_t i = 0; i < dash; ++i) {
      digits = digits && rest[i] >= '0' && rest[i] <= '9';
      pid = pid * 10 + (rest[i] - '0');
    }
    if (!digits || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
      unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// The named temporary files of this process, for a forced end (a stop
// signal's run that did not end in time) to remove from a signal handler.
struct Pending {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 named
  char path[PATH_MAX];
};
Pending pending[16];

void RemovePending() {
  for (Pending& p : pending)
    if (p.state.load() == 2) unlink(p.path);
}

int AddPending(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  static const bool hooked = StopSignals::AtForcedEnd(RemovePending);
  (void)hooked;
  for (int i = 0; i < static_cast<int>(std::size(pending)); ++i) {
    int free = 0;
    if (!pending[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(pending[i].path, path.c_str(), path.size() + 1);
    pending[i].state = 2;
    return i;
  }
  return -1;
}

void DropPending(int slot) {
  if (slot >= 0) pending[slot].state = 0;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Fail(int err) {
  if (error_.empty()) error_ = "cannot write " + QuotePath(path_) + ": " + std::strerror(err);
  return false;
}

bool OutputFile::Open(const std::string& path, Mode mode, Temporary temporary) {
  Abandon();
  path_ = path;
  mode_ = mode;
  error_.clear();
  seekable_ = false;
  base_ = 0;
  if (path.empty()) return Fail(ENOENT);

  if (const int own = OwnDescriptor(path); own >= 0) return OpenDescriptor(own);
  if (path.back() == '/') return Fail(EISDIR);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(st.st_mode)) {
      fd_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      return fd_ >= 0 || Fail(errno);
    }
  } else if (errno != ENOENT) {
    return Fail(errno);
  }
  return OpenReplacement(temporary);
}

bool OutputFile::OpenDescriptor(int own) {
  const int flags = fcntl(own, F_GETFL);
  if (flags < 0) return Fail(errno);
  if ((flags & O_ACCMODE) == O_RDONLY) return Fail(EBADF);
  fd_ = fcntl(own, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return Fail(errno);
  // A regular file behind it (a shell's "> out.wav") can have its header
  // rewritten where this output began, unless it is appended to.
  struct stat st {};
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && !(flags & O_APPEND) && at >= 0) {
    seekable_ = true;
    base_ = static_cast<uint64_t>(at);
  }
  return true;
}

bool OutputFile::OpenReplacement(Temporary temporary) {
  // A file the user made read-only is refused, as the shell's ">" would.
  struct stat st {};
  const bool replacing = lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (replacing && access(path_.c_str(), W_OK) != 0) return Fail(errno);

  RemoveLeftovers(path_);
  // Unnamed where the file system allows, so that no crash can leave it
  // visible: it gets a name only when complete (Place).
  if (temporary == Temporary::kUnnamedWherePossible) {
    const std::string folder = FolderOf(path_);
    fd_ = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Named later through /proc; without it, a named file from the start.
    if (fd_ >= 0 && access(FdLink(fd_).c_str(), F_OK) != 0) {
      close(fd_);
      fd_ = -1;
    }
    unnamed_ = fd_ >= 0;
  }
  if (fd_ < 0 && !NameTemporary()) return false;
  // The new file keeps the old one's permissions, as the shell's ">" does.
  if (replacing) fchmod(fd_, st.st_mode & 07777);
  seekable_ = true;
  // A stream is read while the run goes on: in place from the start.
  if (mode_ == Mode::kStream && !Place()) {
    Abandon();
    return false;
  }
  return true;
}

bool OutputFile::NameTemporary() {
  const std::string stem = TemporaryStem(path_) + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = stem + RandomSuffix();
    int made;
    if (unnamed_) {
      made = linkat(AT_FDCWD, FdLink(fd_).c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      fd_ = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      made = fd_ >= 0 ? 0 : -1;
    }
    if (made == 0) {
      temp_ = temp;
      pending_ = AddPending(temp);
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool OutputFile::Place() {
  if (unnamed_) {
    if (!NameTemporary()) return false;
    unnamed_ = false;
  }
  if (rename(temp_.c_str(), path_.c_str()) != 0) return Fail(errno);
  DropTemporary(false);
  return true;
}

void OutputFile::DropTemporary(bool remove) {
  if (temp_.empty()) return;
  if (remove) unlink(temp_.c_str());
  DropPending(pending_);
  pending_ = -1;
  temp_.clear();
}

bool OutputFile::WriteFd(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as an I/O error; otherwise the loop could spin forever.
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::Flush() {
  if (buffer_.empty()) return true;
  const bool ok = WriteFd(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool OutputFile::Write(const void* data, size_t size) {
  if (failed()) return false;
  if (fd_ < 0) return Fail(EBADF);
  if (size == 0) return true;
  if (mode_ == Mode::kStream) return WriteFd(data, size);
  // Buffered bytes go out first to keep the order. With 60000 held and 10000 more, the sum passes
  // 65536, so the 60000 are written and the 10000 buffered; a piece of 65536 or more skips the
  // buffer.
  if (buffer_.size() + size > kBufferBytes) {
    if (!Flush()) return false;
    if (size >= kBufferBytes) return WriteFd(data, size);
  }
  if (buffer_.capacity() < kBufferBytes) buffer_.reserve(kBufferBytes);
  buffer_.append(static_cast<const char*>(data), size);
  return true;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (failed()) return false;
  if (fd_ < 0) return Fail(EBADF);
  if (!seekable_) return Fail(ESPIPE);
  // The bytes being rewritten may still be in the buffer, and a later flush would put the old ones
  // back over them.
  if (!Flush()) return false;
  const char* p = static_cast<const char*>(data);
  // If the output began at byte 100 of the caller's file, offset 4 means byte 104. pwrite leaves
  // the file position alone, so later appends still go to the end.
  off_t at = static_cast<off_t>(base_ + offset);
  while (size > 0) {
    const ssize_t n = pwrite(fd_, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    p += n;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::CloseFd() {
  const int fd = fd_;
  fd_ = -1;
  // Linux has closed the descriptor even when close() fails: never again.
  if (close(fd) != 0 && errno != EINTR) return Fail(errno);
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0) return failed() ? false : Fail(EBADF);
  // Only a file whose every write succeeded takes the target's place.
  bool ok = !failed() && Flush();
  // An unnamed file is named before its descriptor goes.
  if (ok && unnamed_) ok = NameTemporary();
  unnamed_ = false;
  ok = CloseFd() && ok;
  if (!temp_.empty()) {
    if (ok) ok = Place();
    DropTemporary(true);
  }
  return ok && !failed();
}

void OutputFile::Abandon() {
  buffer_.clear();
  unnamed_ = false;
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  DropTemporary(true);
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
  OutputFile out;
  // The chain stops at the first failure, and the destructor then abandons what was opened.
  if (out.Open(path) && out.Write(bytes) && out.Commit()) return true;
  error = out.error();
  return false;
}

std::string CheckOutputPath(const std::string& path) {
  const std::string head = "cannot write " + QuotePath(path) + ": ";
  if (path.empty()) return "cannot write an output with no name";
  if (const int own = OwnDescriptor(path); own >= 0) {
    const int flags = fcntl(own, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return head + std::strerror(flags < 0 ? errno : EBADF);
    return {};
  }
  struct stat st {};
  const bool there = stat(path.c_str(), &st) == 0;
  if (path.back() == '/' || (there && S_ISDIR(st.st_mode))) return head + "it is a folder";
  if (there && !S_ISREG(st.st_mode)) return access(path.c_str(), W_OK) == 0 ? std::string() : head + std::strerror(errno);
  const std::string folder = FolderOf(path);
  if (stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return head + "the folder " + folder + " does not exist";
    return head + folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return head + folder + " is not a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return head + "the folder " + folder + " is not writable (" + std::strerror(errno) + ")";
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), W_OK) != 0)
    return head + std::strerror(errno);
  return {};
}

std::string OutputTarget(const std::string& path) {
  if (OwnDescriptor(path) >= 0) return {};
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return {};
  // A symlink is replaced, never followed: the name in its folder is the file.
  const std::string folder = FolderOf(path);
  if (stat(folder.c_str(), &st) != 0) return path;
  const size_t slash = path.rfind('/');
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" +
         (slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace pc89
