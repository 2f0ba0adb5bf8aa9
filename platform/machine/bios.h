// The BIOS services the programs call through software interrupts: the
// video service (int 10h functions 6, 7 and 9) and the keyboard service
// (int 16h functions 0 and 1).
#pragma once
#include <cstdint>

namespace pc89 {

class Machine;

struct Registers {
  union { uint16_t AX; struct { uint8_t AL, AH; }; };
  union { uint16_t BX; struct { uint8_t BL, BH; }; };
  union { uint16_t CX; struct { uint8_t CL, CH; }; };
  union { uint16_t DX; struct { uint8_t DL, DH; }; };
  uint16_t BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;
  Registers() : AX(0), BX(0), CX(0), DX(0) {}
};

inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;

// Runs interrupt `number` on the machine. False when this BIOS does not
// provide that service or function.
bool BiosInterrupt(Machine& m, uint8_t number, Registers& r);

// Scrolls the window (left, top)-(right, bottom), 0-based and inclusive, by
// `lines` (0: clear it), bringing in blank lines of attribute `attr`.
void ScrollUp(Machine& m, int left, int top, int right, int bottom, int lines, uint8_t attr);
void ScrollDown(Machine& m, int left, int top, int right, int bottom, int lines, uint8_t attr);

}  // namespace pc89
