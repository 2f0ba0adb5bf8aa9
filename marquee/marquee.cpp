#include "marquee/marquee.h"

#include <cstdint>

#include "common/poll_key.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/dos.h"
#include "platform/runtime/system.h"

namespace marquee {

using namespace pc89;

namespace {

// Positions 1 to 15: the words and one trailing blank.
const char MarqueeText[] = "NO ES UN VIRUS ";

int16_t StepCounter;
char KeyChar;
uint8_t KeyScan;

char MarqueeLetter(int Position) { return MarqueeText[Position - 1]; }

// BIOS video service, function 6 (up) or 7 (down): the window with corners
// (Left, Top) and (Right, Bottom), counted from 1, moves by Lines lines; the
// lines that come in are blank with background Background.
void ScrollWindow(uint8_t Function, uint8_t Left, uint8_t Top, uint8_t Right, uint8_t Bottom, uint8_t Background,
                  uint8_t Lines) {
  Registers Regs;
  Regs.AH = Function;
  Regs.AL = Lines;
  Regs.BH = static_cast<uint8_t>(Background * 16);
  Regs.CH = static_cast<uint8_t>(Top - 1);
  Regs.CL = static_cast<uint8_t>(Left - 1);
  Regs.DH = static_cast<uint8_t>(Bottom - 1);
  Regs.DL = static_cast<uint8_t>(Right - 1);
  Intr(0x10, Regs);
}

void ScrollWindowUp(uint8_t Left, uint8_t Top, uint8_t Right, uint8_t Bottom, uint8_t Background, uint8_t Lines) {
  ScrollWindow(0x06, Left, Top, Right, Bottom, Background, Lines);
}

void ScrollWindowDown(uint8_t Left, uint8_t Top, uint8_t Right, uint8_t Bottom, uint8_t Background, uint8_t Lines) {
  ScrollWindow(0x07, Left, Top, Right, Bottom, Background, Lines);
}

// Function 9 on page 0: Char with Attribute, Count times, at the cursor,
// which does not move; every code is a glyph.
void WriteCharAttr(uint8_t Char, uint8_t Attribute, uint8_t Count) {
  Registers Regs;
  Regs.AH = 0x09;
  Regs.AL = Char;
  Regs.BH = 0;
  Regs.BL = Attribute;
  Regs.CX = Count;
  Intr(0x10, Regs);
}

}  // namespace

void Main() {
  StepCounter = 0;
  KeyChar = 0;
  KeyScan = 0;

  Window(1, 1, 80, 25);
  TextBackground(1);
  TextColor(7);
  ClrScr();
  Randomize();

  do {
    for (StepCounter = 25; StepCounter >= 11; --StepCounter) {
      ScrollWindowUp(5, 1, 7, 25, 0, 1);
      GotoXY(6, 25);
      Write(MarqueeLetter(26 - StepCounter));
      Delay(5000);
      ScrollWindowDown(74, 1, 76, 25, 0, 1);
      GotoXY(75, 1);
      Write(MarqueeLetter(StepCounter - 10));
    }
    const int Column = Random(80) + 1;
    const int Row = Random(25) + 1;
    GotoXY(Column, Row);
    const uint8_t Code = static_cast<uint8_t>(Random(128));
    const uint8_t Attribute = static_cast<uint8_t>(Random(255));
    WriteCharAttr(Code, Attribute, 1);
    PollKey(KeyChar, KeyScan);
  } while (KeyChar != 27);
}

}  // namespace marquee
