// What the launcher writes around any front-end: it checks every output's
// path before the run, and records the run as an animated GIF
// (--screen-gif) between the machine and the front-end. The browser build
// writes no files, so it has none of them.
#pragma once
#include <memory>
#include <string>

#include "platform/launch/options.h"
#include "platform/machine/host.h"

namespace pc89 {

class RunOutputs {
 public:
  RunOutputs();
  ~RunOutputs();
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Every output the options name can be written where it is to go; else
  // false, with a message naming the first that cannot.
  static bool Check(const RunOptions& options, std::string& error);
  // Starts the outputs; false, with a message, when one cannot be started.
  // Returns in `host` what the machine is to wait on: `front_end`, or the
  // recording set before it.
  bool Start(const RunOptions& options, Host& front_end, Host*& host, std::string& error);
  // The program has ended: completes them. False, with a message naming
  // the file, when one could not be written.
  bool Finish(const Machine& m, std::string& error);

 private:
  struct Recording;
  std::unique_ptr<Recording> recording_;
};

}  // namespace pc89
