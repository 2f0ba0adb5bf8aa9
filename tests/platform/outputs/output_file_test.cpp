// The one writer: what lands on disk, and what it says, for each kind of
// target and each way a write can fail.
#include "platform/outputs/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileText;

// A fresh folder for one case, removed with all it holds when the case ends. mkdtemp fills in the
// X's in place, so it needs a writable array, not a literal.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/pc89-out-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    // Some cases take permissions away, and without them back the folders could not be emptied.
    // Each folder gets its rights before the iterator goes down into it.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    // is_directory() follows links, so the symlink test keeps the change from reaching a folder
    // outside this tree.
    for (const auto& e : fs::recursive_directory_iterator(path))
      if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(path);
  }
};

// Sets files up with the writer under test. The ASSERT needs a void function and leaves only this
// one, so the caller runs on after a failure.
void Put(const std::string& path, const std::string& text) {
  std::string error;
  ASSERT_TRUE(WriteOutputFile(path, text, error)) << error;
}

// Names in `dir` that start with a dot: the writer's temporary files.
std::vector<std::string> Hidden(const std::string& dir) {
  std::vector<std::string> out;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename());
  return out;
}

// The mask can only be read by setting it, so it is zero for a moment, for the whole process, and
// then put back.
mode_t Umask() {
  const mode_t m = umask(0);
  umask(m);
  return m;
}

// A signal ignored, as pc89 ignores SIGPIPE, for the length of a test.
struct IgnoreSignal {
  int sig;
  void (*old)(int);
  explicit IgnoreSignal(int s) : sig(s), old(std::signal(s, SIG_IGN)) {}
  ~IgnoreSignal() { std::signal(sig, old); }
};

// Files may grow to 64 KB: a write beyond fails with EFBIG, which root
// cannot override either.
struct SmallFileLimit {
  // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG. As a member it
  // outlives the destructor's body, so the limit is lifted before the old handler returns.
  IgnoreSignal quiet{SIGXFSZ};
  rlimit old{};
  SmallFileLimit() {
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit goes down. The hard one stays, so the destructor may raise the soft one
    // again without privileges.
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~SmallFileLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

TEST(OutputFile, EachKindOfTarget) {
  const std::string kText = "the new output\n";
  // Shared by the closed pipe row, which fills it, and the loop, which closes the write end after
  // that row.
  int pipe_fds[2] = {-1, -1};
  struct Row {
    const char* name;
    std::function<std::string(const std::string& dir)> make;  // sets the case up, gives the path
    std::string write_reason;  // "" when the write succeeds
    // An '@' in a reason stands for the case's temporary folder, whose name is not known until the
    // row runs.
    std::string check_reason;  // what CheckOutputPath says after "cannot write PATH: "
    // Null where there is nothing on disk to look at.
    std::function<void(const std::string& dir, const std::string& path)> on_disk;
    bool needs_no_root = false;   // permissions root would override
    bool big_and_limited = false; // 1 MB written with files limited to 64 KB
  };
  const std::vector<Row> rows = {
      {"new file", [](const std::string& d) { return d + "/out.txt"; }, "", "",
       [&](const std::string&, const std::string& p) {
         EXPECT_EQ(ReadFileText(p), kText);
         // With a umask of 022, for example, this is 0644: what a plain open() would give, not the
         // 0600 of a typical temporary file.
         EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, static_cast<fs::perms>(0666 & ~Umask()));
       }},
      {"old file replaced, its permissions kept",
       [](const std::string& d) {
         Put(d + "/out.txt", "old");
         fs::permissions(d + "/out.txt", fs::perms::owner_read | fs::perms::owner_write);
         return d + "/out.txt";
       },
       "", "",
       [&](const std::string&, const std::string& p) {
         EXPECT_EQ(ReadFileText(p), kText);
         EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"symlink replaced, its target untouched",
       [](const std::string& d) {
         Put(d + "/target.txt", "keep");
         // A relative target is resolved from the link's own folder.
         fs::create_symlink("target.txt", d + "/out.txt");
         return d + "/out.txt";
       },
       "", "",
       [&](const std::string& d, const std::string& p) {
         EXPECT_FALSE(fs::is_symlink(p));
         EXPECT_EQ(ReadFileText(p), kText);
         EXPECT_EQ(ReadFileText(d + "/target.txt"), "keep");
       }},
      {"missing folder", [](const std::string& d) { return d + "/nope/out.txt"; }, "No such file or directory",
       "the folder @/nope does not exist",
       [](const std::string& d, const std::string&) { EXPECT_FALSE(fs::exists(d + "/nope")); }},
      {"a folder as target",
       [](const std::string& d) {
         fs::create_directory(d + "/sub");
         return d + "/sub";
       },
       "Is a directory", "it is a folder",
       [](const std::string&, const std::string& p) { EXPECT_TRUE(fs::is_empty(p)); }},
      {"path through a regular file",
       [](const std::string& d) {
         Put(d + "/file", "x");
         return d + "/file/out.txt";
       },
       "Not a directory", "@/file is not a folder",
       [](const std::string& d, const std::string&) { EXPECT_EQ(ReadFileText(d + "/file"), "x"); }},
      {"/dev/full", [](const std::string&) { return std::string("/dev/full"); }, "No space left on device", "",
       nullptr},
      {"closed pipe",
       [&](const std::string&) {
         EXPECT_EQ(pipe(pipe_fds), 0);
         // With no reader left, a write to the other end fails with EPIPE. CheckOutputPath is
         // expected to find nothing wrong here: the failure shows only on writing.
         close(pipe_fds[0]);
         return "/dev/fd/" + std::to_string(pipe_fds[1]);
       },
       "Broken pipe", "", nullptr},
      {"old file kept whole after a failed write",
       [](const std::string& d) {
         Put(d + "/out.txt", "old");
         return d + "/out.txt";
       },
       "File too large", "", [](const std::string&, const std::string& p) { EXPECT_EQ(ReadFileText(p), "old"); },
       false, true},
      {"folder not writable",
       [](const std::string& d) {
         fs::create_directory(d + "/ro");
         // Read and execute let the folder be listed and entered, but no file can be created in
         // it.
         fs::permissions(d + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
         return d + "/ro/out.txt";
       },
       "Permission denied", "the folder @/ro is not writable (Permission denied)", nullptr, true},
      {"read-only file",
       [](const std::string& d) {
         Put(d + "/out.txt", "old");
         // The folder itself stays writable, so a rename over the file would succeed; the refusal
         // expected here comes from the file's own mode.
         fs::permissions(d + "/out.txt", fs::perms::owner_read);
         return d + "/out.txt";
       },
       "Permission denied", "Permission denied",
       [](const std::string&, const std::string& p) { EXPECT_EQ(ReadFileText(p), "old"); }, true},
  };
  // Otherwise the closed pipe row would end the whole test process instead of returning an error.
  IgnoreSignal no_sigpipe(SIGPIPE);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needs_no_root && geteuid() == 0) continue;
    TempDir dir;
    const std::string path = row.make(dir.path);
    // Builds the full message from a row's reason: "@/ro" becomes the temporary folder's path plus
    // "/ro", after "cannot write PATH: ". An empty reason stays empty and means no error. The loop
    // ends because the folder's name holds no '@' itself.
    auto expect = [&](std::string reason) {
      if (reason.empty()) return reason;
      for (size_t at; (at = reason.find('@')) != std::string::npos;) reason.replace(at, 1, dir.path);
      return "cannot write " + path + ": " + reason;
    };
    // Asked before anything is written, on the same setup the write then gets.
    EXPECT_EQ(CheckOutputPath(path), expect(row.check_reason));

    const std::string text = row.big_and_limited ? std::string(1 << 20, 'x') : kText;
    bool ok;
    std::string error;
    {
      // The limit holds for the whole process, so it covers only this block. Declared before the
      // writer, it is still in force while the writer is destroyed.
      std::optional<SmallFileLimit> limit;
      if (row.big_and_limited) limit.emplace();
      OutputFile out;
      // The first step that fails stops the chain, and error() then tells its reason.
      ok = out.Open(path) && out.Write(text) && out.Commit();
      error = out.error();
    }
    EXPECT_EQ(ok, row.write_reason.empty());
    EXPECT_EQ(error, expect(row.write_reason));
    // Success or failure, no temporary file may remain once the writer is gone.
    EXPECT_EQ(Hidden(dir.path), std::vector<std::string>{});
    if (row.on_disk) row.on_disk(dir.path, path);
    // Back to -1, so that later rows do not close a descriptor number that may by then belong to
    // something else.
    if (pipe_fds[1] >= 0) close(pipe_fds[1]), pipe_fds[1] = -1;
  }
}

TEST(OutputFile, GivenUpBeforeTheEndLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.path + "/out.txt";
  Put(path, "old");
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(path));
    ASSERT_TRUE(out.Write(std::string(200000, 'x')));  // past the buffer: on disk already
    EXPECT_EQ(Hidden(dir.path), std::vector<std::string>{});  // but with no name
  }  // never committed
  OutputFile out;
  ASSERT_TRUE(out.Open(path));
  out.Write("new");
  out.Abandon();
  EXPECT_EQ(ReadFileText(path), "old");
  EXPECT_EQ(Hidden(dir.path), std::vector<std::string>{});
}

// A write that fails anywhere (here at a 64 KB file size limit), however the
// bytes went (buffered, past the buffer, a header rewritten after), keeps
// the old file: the callers commit whatever happened before, so Commit must
// refuse. With either kind of temporary file, none is left.
TEST(OutputFile, CommitsOnlyAFileWhoseEveryWriteSucceeded) {
  struct Row {
    const char* name;
    std::function<void(OutputFile&)> write;
  } rows[] = {
      {"small writes, the buffer's flush fails",
       [](OutputFile& out) {
         for (int i = 0; i < 2000; ++i) out.Write(std::string(100, 'x'));
       }},
      {"one write past the buffer, then a small one",
       [](OutputFile& out) {
         out.Write(std::string(100000, 'x'));
         out.Write("tail");
       }},
      {"a header rewritten after the failure",
       [](OutputFile& out) {
         out.Write(std::string(100000, 'x'));
         out.WriteAt(0, "HEAD", 4);
       }},
      {"the last buffered bytes are what fails",
       [](OutputFile& out) { out.Write(std::string(60000, 'x')), out.Write(std::string(6000, 'y')); }},
  };
  for (const auto temporary : {OutputFile::Temporary::kUnnamedWherePossible, OutputFile::Temporary::kNamed}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (temporary == OutputFile::Temporary::kNamed ? ", named" : ", unnamed"));
      TempDir dir;
      const std::string path = dir.path + "/out.wav";
      Put(path, "OLD\n");
      bool committed;
      std::string error;
      {
        SmallFileLimit limit;
        OutputFile out;
        ASSERT_TRUE(out.Open(path, OutputFile::Mode::kWhole, temporary));
        row.write(out);
        committed = out.Commit();
        error = out.error();
      }
      EXPECT_FALSE(committed);
      EXPECT_EQ(error, "cannot write " + path + ": File too large");
      EXPECT_EQ(ReadFileText(path), "OLD\n");
      EXPECT_EQ(Hidden(dir.path), std::vector<std::string>{});
    }
  }
}

// A run killed outright (kill -9) while writing: its unnamed temporary file
// goes with it; a named one (a file system without unnamed files) is removed
// by the next output to the same path, and only it: not a file of a process
// still alive, nor the user's own hidden files.
TEST(OutputFile, NoKillLeavesATemporaryFileForLong) {
  for (const auto temporary : {OutputFile::Temporary::kUnnamedWherePossible, OutputFile::Temporary::kNamed}) {
    const bool named = temporary == OutputFile::Temporary::kNamed;
    SCOPED_TRACE(named ? "named" : "unnamed");
    TempDir dir;
    const std::string path = dir.path + "/k9.wav";
    Put(path, "OLD");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      OutputFile out;
      if (!out.Open(path, OutputFile::Mode::kWhole, temporary) || !out.Write(std::string(200000, 'x'))) _exit(1);
      [[maybe_unused]] const ssize_t n = write(ready[1], "!", 1);
      for (;;) pause();
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFileText(path), "OLD");
    const std::vector<std::string> left = Hidden(dir.path);
    ASSERT_EQ(left.size(), named ? 1u : 0u);
    if (!named) continue;
    // The same name from a process still alive (init), and a file of the user's.
    const std::string leftover = left[0];
    const size_t pid_at = leftover.rfind('-', leftover.size() - 8) + 1;
    const std::string alive = leftover.substr(0, pid_at) + "1" + leftover.substr(leftover.size() - 7);
    Put(dir.path + "/" + alive, "busy");
    Put(dir.path + "/.k9.wav.swp", "mine");
    Put(path, "NEW");
    EXPECT_EQ(ReadFileText(path), "NEW");
    std::vector<std::string> kept = Hidden(dir.path);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{alive, ".k9.wav.swp"}));
  }
}

// The key recording's mode: in place at once, every record there as it comes,
// and what was written stays when the writer goes without a commit.
TEST(OutputFile, StreamHasEveryRecordAsItComes) {
  TempDir dir;
  const std::string path = dir.path + "/keys", target = dir.path + "/elsewhere";
  Put(target, "keep");
  // The stream must replace this link, not write through it to the target.
  fs::create_symlink(target, path);
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(path, OutputFile::Mode::kStream));
    EXPECT_FALSE(fs::is_symlink(path));
    // The file is there, empty, before the first record.
    EXPECT_EQ(ReadFileText(path), "");
    out.Write("<seed 7>");
    EXPECT_EQ(ReadFileText(path), "<seed 7>");
    out.Write("a<wait 0.25>");
    EXPECT_EQ(ReadFileText(path), "<seed 7>a<wait 0.25>");
  }
  EXPECT_EQ(ReadFileText(path), "<seed 7>a<wait 0.25>");
  EXPECT_EQ(ReadFileText(target), "keep");
  EXPECT_EQ(Hidden(dir.path), std::vector<std::string>{});
}

// A header rewritten at the end: in a file of ours, and in a file the shell
// opened ("> out.wav"), where the output starts wherever the descriptor stood.
TEST(OutputFile, RewritesAHeaderWhereTheTargetCanSeek) {
  TempDir dir;
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.path + "/a.wav"));
  EXPECT_TRUE(out.seekable());
  out.Write("0000body");
  // Overwrites the first four bytes and leaves "body" as it was.
  EXPECT_TRUE(out.WriteAt(0, "HEAD", 4));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileText(dir.path + "/a.wav"), "HEADbody");

  const int fd = open((dir.path + "/b.wav").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Moves the descriptor to offset 2. WriteAt's offset 0 counts from there, so HEAD lands on bytes
  // 2 to 5 and "xx" survives.
  ASSERT_EQ(write(fd, "xx", 2), 2);
  ASSERT_TRUE(out.Open("/dev/fd/" + std::to_string(fd)));
  EXPECT_TRUE(out.seekable());
  out.Write("0000body");
  EXPECT_TRUE(out.WriteAt(0, "HEAD", 4));
  ASSERT_TRUE(out.Commit());
  // The test opened this descriptor and closes it itself, after the commit.
  close(fd);
  EXPECT_EQ(ReadFileText(dir.path + "/b.wav"), "xxHEADbody");

  // A pipe has no position to go back to, so the header cannot be rewritten and WriteAt reports
  // ESPIPE.
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_TRUE(out.Open("/dev/fd/" + std::to_string(p[1])));
  EXPECT_FALSE(out.seekable());
  EXPECT_FALSE(out.WriteAt(0, "HEAD", 4));
  EXPECT_EQ(out.error(), "cannot write /dev/fd/" + std::to_string(p[1]) + ": Illegal seek");
  out.Abandon();
  close(p[0]);
  close(p[1]);
}

}  // namespace
}  // namespace pc89
