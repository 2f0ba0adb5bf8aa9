// The front-ends of the native build.
#include <unistd.h>

#include <cstdlib>

#include "platform/frontends/headless/headless_frontend.h"
#include "platform/frontends/terminal/terminal_frontend.h"
#include "platform/frontends/window/window_frontend.h"
#include "platform/launch/frontend_choice.h"

namespace pc89 {

namespace {

// The snapshots go beside --screen-text, else into the current folder.
HeadlessOptions HeadlessOptionsOf(const RunOptions& o) {
  // Only the folder part is kept, slash included: "out/last.txt" gives "out/", and "last.txt"
  // gives an empty folder.
  const size_t slash = o.screen_text.rfind('/');
  return {.keys = o.keys,
          .keys_file = o.keys_file,
          .max_time = o.max_time,
          .max_time_given = o.max_time_given,
          .snap_dir = slash == std::string::npos ? std::string() : o.screen_text.substr(0, slash + 1)};
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in
// FrontendChoice. Each narrows the run's options to what its front-end takes.
const FrontendChoice kChoices[] = {
    {"terminal", [](const RunOptions& o, std::string& e) { return MakeTerminalFrontend(LiveOptionsOf(o), e); }},
    {"window", [](const RunOptions& o, std::string& e) { return MakeWindowFrontend(LiveOptionsOf(o), e); }},
    {kHeadlessFrontend, [](const RunOptions& o, std::string& e) { return MakeHeadlessFrontend(HeadlessOptionsOf(o), e); }},
};

}  // namespace

const FrontendChoice* FrontendChoices(size_t& count) {
  count = sizeof kChoices / sizeof kChoices[0];
  return kChoices;
}

std::string DefaultFrontend() {
  // Input and output must both be terminals: with either one redirected, the choice falls to the
  // display variables.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return "terminal";
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display. Without one the answer is terminal
  // again, redirected or not.
  if ((display && *display) || (wayland && *wayland)) return "window";
  return "terminal";
}

}  // namespace pc89
