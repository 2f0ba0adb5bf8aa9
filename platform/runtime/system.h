// The run time's system services: ending the program, run-time errors and
// their report, and the random number generator.
#pragma once
#include <cstdint>

namespace pc89 {

// Ends the program with `code`.
[[noreturn]] void Halt(int code = 0);
// Ends the program with run-time error `code`: "Runtime error NNN at
// SSSS:OOOO." on the console, exit code `code`. `where` is the failing call.
[[noreturn]] void RunError(int code, const void* where = nullptr);

// Seeds the generator from the clock (or the seed the run was given).
void Randomize();
// A uniform integer 0 .. n-1 (0 when n is 0).
uint16_t Random(uint16_t n);
// A uniform real in [0, 1).
double RandomReal();

// Seeds the generator directly (done at start-up, as the run time does).
void SeedRandom(uint64_t seed);

}  // namespace pc89
