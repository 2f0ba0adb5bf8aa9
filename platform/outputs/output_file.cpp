#include "platform/outputs/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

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
    if (path.compare(0, n, prefix) != 0 || path.size() == n || path.size() > n + 9) continue;
    int fd = 0;
    for (size_t i = n; i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Six letters that make a temporary name nobody else picks.
std::string RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    unsigned long v = static_cast<unsigned long>(t.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(v >>= 5);
  }
  std::string s;
  for (unsigned char b : bytes) s += kLetters[b % (sizeof kLetters - 1)];
  return s;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Fail(int err) {
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + std::strerror(err);
  return false;
}

bool OutputFile::Open(const std::string& path, Mode mode) {
  Abandon();
  path_ = path;
  mode_ = mode;
  error_.clear();
  seekable_ = false;
  base_ = 0;
  if (path.empty()) return Fail(ENOENT);

  if (const int own = OwnDescriptor(path); own >= 0) {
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
  // A file the user made read-only is refused, as the shell's ">" would.
  const bool replacing = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (replacing && access(path.c_str(), W_OK) != 0) return Fail(errno);

  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // Hidden, and short enough for the file system's name limit.
  const std::string stem = dir + "." + path.substr(dir.size(), 200) + ".";
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    const std::string temp = stem + RandomSuffix();
    fd_ = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) temp_ = temp;
    else if (errno != EEXIST) return Fail(errno);
  }
  if (fd_ < 0) return Fail(EEXIST);
  // The new file keeps the old one's permissions, as the shell's ">" does.
  if (replacing) fchmod(fd_, st.st_mode & 07777);
  seekable_ = true;
  if (mode == Mode::kStream) {
    if (rename(temp_.c_str(), path.c_str()) != 0) {
      const int err = errno;
      Abandon();
      return Fail(err);
    }
    temp_.clear();
  }
  return true;
}

bool OutputFile::WriteFd(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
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
  if (!Flush()) return false;
  const char* p = static_cast<const char*>(data);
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
  bool ok = Flush();
  ok = CloseFd() && ok;
  if (!temp_.empty()) {
    if (ok && rename(temp_.c_str(), path_.c_str()) != 0) ok = Fail(errno);
    if (!ok) unlink(temp_.c_str());
    temp_.clear();
  }
  return ok && !failed();
}

void OutputFile::Abandon() {
  buffer_.clear();
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
  OutputFile out;
  if (out.Open(path) && out.Write(bytes) && out.Commit()) return true;
  error = out.error();
  return false;
}

std::string CheckOutputPath(const std::string& path) {
  const std::string head = "cannot write " + path + ": ";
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
