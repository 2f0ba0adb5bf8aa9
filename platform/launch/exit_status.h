// The exit statuses of a run, one table for every front-end (docs and
// --help quote it). The program's own codes (0, 106 ...) pass through as
// they are; the layers below decide the rest (platform/stops/stops.h).
#pragma once
#include "platform/stops/stops.h"

namespace pc89::exit_status {

inline constexpr int kOutputFailed = stops::kOutputFailed;    // 1: an output file could not be written
inline constexpr int kDisplayLost = stops::kDisplayLost;      // 1: the window's display went away
inline constexpr int kRefused = 2;                            // refused before the program started: a bad
                                                              // command line, a front-end that cannot run here
inline constexpr int kPlatformFault = stops::kPlatformFault;  // 70: the platform itself failed
inline constexpr int kRanOut = stops::kRanOut;                // 124: the script ran out, or --max-time passed
inline constexpr int kSignalBase = stops::kSignalBase;        // 128 + N: ended by fatal signal N
inline constexpr int kBreak = stops::kBreak;                  // 255: Ctrl-Break, or the window closed

using stops::AfterOutputs;
using stops::IsFatalSignal;

}  // namespace pc89::exit_status
