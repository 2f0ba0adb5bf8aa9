// Yardstick for the window's start-up: plain SDL2 opening a 640x480 window
// and presenting one blue frame, then waiting for its end. --software keeps
// SDL off OpenGL (software renderer, no accelerated framebuffer).
#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--software") == 0) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("sdl yardstick", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 0, 0, 0xAA, 0xFF);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_Event e;
  while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_RenderClear(r);
      SDL_RenderPresent(r);
    }
  }
  SDL_Quit();
  return 0;
}
