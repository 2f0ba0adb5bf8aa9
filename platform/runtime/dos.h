// Software interrupts with a register record, as the programs call the BIOS.
#pragma once
#include <cstdint>

#include "platform/machine/bios.h"

namespace pc89 {

// Runs interrupt `number`. Only the services of this machine's BIOS exist
// (int 10h functions 6, 7, 9; int 16h functions 0, 1); any other call ends
// the program with a message that names it.
void Intr(uint8_t number, Registers& regs);

}  // namespace pc89
