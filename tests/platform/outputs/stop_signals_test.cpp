// The stop signals and the outputs they must not cost: a second signal is
// not a kill, a run that does not end in time is ended by the first signal
// with its temporary files removed, and a signal ignored from the start
// stays ignored. Each case runs in a child process of its own.
#include "platform/host/stop_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/outputs/output_file.h"
#include "tests/support/headless_run.h"

namespace pc89 {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child; its wait status.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(StopSignals, SecondSignalGraceAndIgnored) {
  char tmpl[] = "/tmp/pc89-stop-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string path = dir + "/out.wav";
  auto hidden = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string()[0] == '.';
    return n;
  };
  struct Row {
    const char* name;
    int64_t grace_us;
    std::function<int()> run;  // in the child, once the catcher is up
    bool killed;               // else it exits with 0
    const char* on_disk;
  } rows[] = {
      {"two signals while the output is completed: it is, and the run ends itself", 10'000'000,
       [&] {
         OutputFile out;
         if (!out.Open(path, OutputFile::Mode::kWhole, OutputFile::Temporary::kNamed)) return 1;
         out.Write("NEW");
         raise(SIGTERM);
         raise(SIGTERM);
         return StopSignals::Caught() == SIGTERM && out.Commit() ? 0 : 2;
       },
       false, "NEW"},
      {"a run that does not end in time: ended by the signal, no temporary file left", 20'000,
       [&] {
         OutputFile out;
         if (!out.Open(path, OutputFile::Mode::kWhole, OutputFile::Temporary::kNamed)) return 1;
         out.Write(std::string(100000, 'x'));
         raise(SIGTERM);
         for (;;) pause();
       },
       true, "OLD"},
      {"SIGHUP ignored before (nohup): still ignored", 20'000,
       [&] {
         raise(SIGHUP);
         return StopSignals::Caught() == 0 ? 0 : 2;
       },
       false, "OLD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string error;
    ASSERT_TRUE(WriteOutputFile(path, "OLD", error)) << error;
    const int status = InChild([&] {
      std::signal(SIGHUP, SIG_IGN);
      StopSignals signals(row.grace_us);
      return row.run();
    });
    if (row.killed) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(testing::ReadFileText(path), row.on_disk);
    EXPECT_EQ(hidden(), 0);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pc89
