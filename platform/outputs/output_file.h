// The one way pc89 writes a file. A regular file (or one not there yet) is
// written to a temporary file beside it and renamed over it when complete:
// a failed run leaves the old file as it was, and a symlink is replaced,
// never followed. The temporary file has no name (O_TMPFILE) until it is
// complete, where the file system allows, so no crash leaves it behind;
// elsewhere it is hidden, named with the process that made it, and the next
// output to the same path removes those a killed run left. Anything else (a pipe, a terminal, /dev/null, a descriptor
// named as /dev/stdout or /dev/fd/N) is written in place. Every write and the
// close are checked once; the first failure is kept as "cannot write PATH:
// REASON". A closed pipe is such a failure when the process ignores SIGPIPE.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc89 {

class OutputFile {
 public:
  enum class Mode {
    // Buffered; a regular target appears, complete, at Commit.
    kWhole,
    // For outputs read while the run goes on: a regular target is replaced
    // by an empty file at Open, and each Write reaches it with one write(2),
    // so a crash loses at most the record being written.
    kStream,
  };

  enum class Temporary {
    kUnnamedWherePossible,
    kNamed,  // what a file system without unnamed files gets (tests)
  };

  OutputFile() = default;
  // An output not committed is abandoned.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with error(), when `path` cannot be opened. An output still open
  // is abandoned first.
  bool Open(const std::string& path, Mode mode = Mode::kWhole,
            Temporary temporary = Temporary::kUnnamedWherePossible);
  // Appends. False once anything has failed; later writes are not tried.
  bool Write(const void* data, size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Earlier bytes can be rewritten (WriteAt): the target is a regular file.
  bool seekable() const { return seekable_; }
  // Rewrites `size` bytes at `offset` from the output's start (a header
  // whose sizes are known at the end). Seekable outputs only.
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Writes what is buffered, closes and renames the file into place, only
  // if every write succeeded. False after any failure, and then the target
  // is as it was and no temporary file is left.
  bool Commit();
  // Gives the output up: a temporary file is removed and the target left as
  // it was (a stream or a pipe keeps what it was given).
  void Abandon();

  bool is_open() const { return fd_ >= 0; }
  bool failed() const { return !error_.empty(); }
  // "cannot write PATH: REASON" for the first failure; empty while none.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  // Open's two ways: through a copy of a descriptor the process has, and to
  // a temporary file that replaces the target when complete.
  bool OpenDescriptor(int own);
  bool OpenReplacement(Temporary temporary);
  bool Flush();
  bool WriteFd(const void* data, size_t size);
  bool Fail(int err);
  // Closes the descriptor once, whatever close() says.
  bool CloseFd();
  // Gives the temporary file a hidden name beside the target (an unnamed
  // one is linked there).
  bool NameTemporary();
  // Renames the temporary file over the target.
  bool Place();
  // Forgets the temporary file's name, removing the file if `remove`.
  void DropTemporary(bool remove);

  std::string path_;
  std::string temp_;  // the temporary file's name while it has one
  bool unnamed_ = false;  // fd_ is a temporary file without a name yet
  int pending_ = -1;      // its slot among the names a forced end removes
  int fd_ = -1;
  Mode mode_ = Mode::kWhole;
  bool seekable_ = false;
  uint64_t base_ = 0;  // where the output starts in a descriptor given by name
  std::string buffer_;
  std::string error_;
};

// Writes `bytes` as the whole of `path`; false, with the message in `error`.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);

// Checks before a run that `path` can be written at its end: its folder
// exists, is a folder and is writable, and the path is not a folder. Empty
// when it can; else a message naming the path and what is wrong.
std::string CheckOutputPath(const std::string& path);

// The file an output at `path` would replace, as "DEVICE:INODE/NAME" of its
// folder, so that two spellings of one file (a.txt, ./a.txt, d/../a.txt)
// give the same. Empty for a target written in place (a device, a pipe,
// /dev/stdout), which several outputs may share.
std::string OutputTarget(const std::string& path);

}  // namespace pc89
