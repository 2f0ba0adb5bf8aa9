// The window front-end end to end on SDL's dummy video driver, with events
// made up by the program under test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/launch/run.h"
#include "platform/runtime/crt.h"
#include "platform/runtime/graph3.h"
#include "platform/runtime/system.h"

namespace pc89 {
namespace {

void Push(const SDL_Event& e) {
  SDL_Event copy = e;
  SDL_PushEvent(&copy);
}

SDL_Event KeyDown(SDL_Scancode sc, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  return e;
}

int RunInWindow(ProgramMain program) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  RunOptions o;
  o.frontend = "window";
  o.mute = true;
  return RunProgram(program, o);
}

// Types ñ on a Spanish keyboard, reads it, and ends with 7 if it came as
// CP437; a key then closes the window.
void TypeAndRead() {
  Push(KeyDown(SDL_SCANCODE_SEMICOLON, 0xF1));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "ñ");
  Push(text);
  const char c = ReadKey();
  Push(KeyDown(SDL_SCANCODE_SPACE, SDLK_SPACE));  // for the last screen
  Halt(static_cast<uint8_t>(c) == 0xA4 ? 7 : 1);
}

// A signal from outside while the program waits for a key: the run ends
// with 128 + N, also from SDL's own wait, which the dummy driver uses (it
// has no connection to watch). On the graphics screen nothing blinks, so
// nothing else wakes that wait; should the signal come before it, it is
// taken all the same.
void SignalledWhileReading() {
  GraphColorMode();
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(getpid(), SIGTERM);
  }).detach();
  ReadKey();
  Halt(1);
}

void CloseAndRead() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  ReadKey();
  Halt(1);
}

TEST(WindowFrontend, TextInputReachesTheProgramAsCp437) { EXPECT_EQ(RunInWindow(TypeAndRead), 7); }

TEST(WindowFrontend, ClosingTheWindowEndsTheProgramAsCtrlBreak) { EXPECT_EQ(RunInWindow(CloseAndRead), 255); }

TEST(WindowFrontend, ASignalEndsTheRunWith128PlusIt) { EXPECT_EQ(RunInWindow(SignalledWhileReading), 143); }

TEST(WindowFrontend, NoDisplayIsAClearRefusal) {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  RunOptions o;
  o.frontend = "window";
  EXPECT_EQ(RunProgram(CloseAndRead, o), 2);
}

}  // namespace
}  // namespace pc89
