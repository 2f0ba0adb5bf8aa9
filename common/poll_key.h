// PollKey: a look at the keyboard that never waits. No key: both outputs 0.
// A key: it is taken; its character goes to KeyChar, and only for an
// extended key (character 0) its scan code to ScanCode, which otherwise
// keeps the value it had.
#pragma once
#include <cstdint>

void PollKey(char& KeyChar, uint8_t& ScanCode);
