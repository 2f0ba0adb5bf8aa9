// A front-end runs one program's machine on the host: it is the machine's
// Host (waits, input, frames) and it starts and ends the run.
#pragma once
#include <memory>
#include <string>

#include "platform/launch/options.h"
#include "platform/machine/host.h"

namespace pc89 {

class Machine;

class Frontend : public Host {
 public:
  // Sets the clock and opens what the front-end needs; false, with a message
  // in `error`, when it cannot run here.
  virtual bool Start(Machine& m, std::string& error) = 0;
  // The program has ended with `exit_code`: give the host back (and, for
  // the headless front-end, write the outputs). Returns the run's exit status.
  virtual int Finish(Machine& m, int exit_code) = 0;
  // The program ended with a failure of the platform (already reported);
  // restore the host as quickly as possible.
  virtual void Abort(Machine& m) { Finish(m, 1); }
};

// The front-ends this build has. `name` is "terminal", "window" or "headless".
std::unique_ptr<Frontend> MakeFrontend(const std::string& name, const RunOptions& options, std::string& error);
// terminal when started from one, else window where there is a display.
std::string DefaultFrontend();

}  // namespace pc89
