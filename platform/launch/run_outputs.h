// Every file a run writes, whatever the front-end: the speaker's WAV and
// log, the last screen's text, attributes, cursor and PNG, the run as an
// animated GIF, and the keys typed. The paths are checked before the run;
// the files are opened once the front-end has started, fed as the run goes,
// and completed as the program ends. A front-end only says whether it plays
// sound (Frontend::PlaysSound). The browser build hands the key recording
// to the page and writes no files.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyscript/key_script.h"
#include "platform/launch/options.h"

namespace pc89 {

class Frontend;
class Machine;

class RunOutputs {
 public:
  RunOutputs();
  ~RunOutputs();
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Every output the options name can be written where it is to go, and no
  // two name one file; else false, with a message naming the first that
  // cannot.
  static bool Check(const RunOptions& options, std::string& error);
  // The same for the files the front-end writes itself: none may be one of
  // the outputs, nor the file a run reads its keys or recording from.
  static bool CheckOwnFiles(const RunOptions& options, const Frontend& front_end, std::string& error);
  // Opens every output and listens to the machine: its speaker (played on
  // the host's sound device too when the front-end plays sound and the run
  // is not muted), its picture (the GIF, set between the machine and the
  // front-end as m.host) and its keys, from a run seeded with `seed`. False,
  // with a message, when one cannot be opened; then none is left, and an
  // earlier key recording is as it was.
  bool Start(const RunOptions& options, Machine& m, Frontend& front_end, uint32_t seed, std::string& error);
  // The program has ended as `end` says (the key recording's last line):
  // stops listening, writes the last screen's files and completes every
  // output, each tried whatever became of the others. False when one could
  // not be written, with a message for each in `errors`.
  bool Finish(Machine& m, const ScriptEnd& end, std::vector<std::string>& errors);
  // The run failed: the keys recorded so far are kept, the rest given up.
  void Abandon(Machine& m);
  // The notices for the user, once each: no sound device, a WAV cut at the
  // format's 4 GiB. Said after the front-end has given the host back.
  std::vector<std::string> TakeNotices();

 private:
  struct Files;
  std::unique_ptr<Files> files_;
};

}  // namespace pc89
