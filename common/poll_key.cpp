/*
 * Peeks with interrupt 16h function 1, then takes the key with function 0, which would otherwise
 * wait.
 */
#include "common/poll_key.h"

#include "platform/runtime/dos.h"

using namespace pc89;

void PollKey(char& KeyChar, uint8_t& ScanCode) {
  Registers Regs;
  Regs.AH = 0x01;
  Intr(0x16, Regs);
  if ((Regs.Flags & kZeroFlag) != 0) {
    KeyChar = 0;
    ScanCode = 0;
    return;
  }
  Regs.AH = 0x00;
  Intr(0x16, Regs);
  KeyChar = static_cast<char>(Regs.AL);
  if (Regs.AL == 0) ScanCode = Regs.AH;
}
