// The run time's system services: ending the program, run-time errors and
// their report, and the random number generator.
#pragma once
#include <cstdint>

namespace pc89 {

class Clock;

// Ends the program with `code`.
[[noreturn]] void Halt(int code = 0);
// Ends the program with run-time error `code`: "Runtime error NNN at
// SSSS:OOOO." on the console, exit code `code`. `where` is the failing call.
[[noreturn]] void RunError(int code, const void* where = nullptr);

// Seeds the generator from the run's seed: the first call takes the seed
// itself, each later one a new seed drawn from it, so that every set-up
// gets a fresh sequence and a run is repeated by its seed alone. The
// launcher gives a run that names no seed the clock's (ClockSeed) as it
// starts.
void Randomize();
// The seed the clock gives: the BIOS tick count of the time of day.
uint32_t ClockSeed(const Clock& clock);
// A uniform integer 0 .. n-1 (0 when n is 0).
uint16_t Random(uint16_t n);
// A uniform real in [0, 1).
double RandomReal();

// Seeds the generator directly (done at start-up, as the run time does).
void SeedRandom(uint64_t seed);

}  // namespace pc89
