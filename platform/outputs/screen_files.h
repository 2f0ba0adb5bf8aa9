// The screen as files: its text, attributes, cursor and picture, for the
// run's last screen and the key script's snapshots alike.
#pragma once
#include <string>
#include <vector>

namespace pc89 {

class Machine;

// Where each of the screen's files goes; an empty path is not written.
struct ScreenFiles {
  std::string text, attrs, cursor, png;
};

// NAME.txt, NAME.attrs, NAME.cursor and NAME.png: a snapshot's files.
ScreenFiles SnapshotFiles(const std::string& base);

// Writes the machine's screen to each file named, each tried whatever became
// of the others. False when one could not be written; each failure is added
// to `errors` as "cannot write PATH: REASON".
bool WriteScreenFiles(const Machine& m, const ScreenFiles& files, std::vector<std::string>& errors);

}  // namespace pc89
