// The byte editor's bit editor and the state it shares with the main cycle.
#pragma once
#include <cstdint>

namespace byte_editor {

// The key that decides each step of the program; the editor and the quit
// question set it too.
extern char KeyChar;
// PollKey's scan code: only extended keys change it, so it keeps its value
// from one poll to the next and from one call of the editor to the next.
extern uint8_t ScanCode;

// Lets the user pick one of the Count bytes of Buffer, flip its bits and
// store it back at Segment:(Offset + its index). Returns with KeyChar "F",
// "f" or ESC.
void EditByte(uint8_t (&Buffer)[32], int16_t Count, int32_t Segment, int32_t Offset);

}  // namespace byte_editor
