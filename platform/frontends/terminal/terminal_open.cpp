// Asking the terminal its questions and taking the screen.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include "platform/frontends/terminal/palette.h"
#include "platform/frontends/terminal/terminal_frontend_impl.h"
#include "platform/host/host_clock.h"

namespace pc89 {

namespace {

constexpr int64_t kProbeTimeoutUs = 1'000'000;  // for a terminal that never answers

// The palette entries the colours may be set in, whatever the description
// says: the sixteen ANSI ones and those nearest the CGA's of 256.
std::vector<int> PaletteEntries() {
  std::vector<int> entries;
  for (uint8_t i = 0; i < 16; ++i) entries.push_back(RedefinedEntry(i, 16));
  for (uint8_t i = 0; i < 16; ++i) entries.push_back(RedefinedEntry(i, 256));
  return entries;
}

}  // namespace

// Asks the terminal its questions and takes the screen; `typed`: keys
// that came with the answers. The questions go first, so the terminal
// answers while the screen library reads its description; not to a
// terminal known to be dumb.
bool TerminalFrontend::OpenScreen(std::string& typed, std::string& error) {
  const char* term = std::getenv("TERM");
  const bool ask_first = term && *term && std::strcmp(term, "dumb") != 0;
  // The answers are read, not echoed or held for a line.
  termios quiet = shell_mode_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  // Both rounds are asked on the normal screen, before the library takes
  // the alternate one: kitty answers for the screen it is on, and the
  // alternate screen's cursor style is not the user's.
  if (ask_first) AskBothRounds(typed);
  // Glyphs go out as UTF-8, whatever the locale's language; ncursesw
  // needs it before it starts. Only the character set matters: the rest
  // costs start-up time.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  if (!screen_.Open(error)) {
    if (ask_first && replies_.identified) (void)ReadReplies(true);  // the answers are not left for the shell to read
    return false;
  }
  if (!ask_first) AskBothRounds(typed);
  if (replies_.identified) typed += ReadReplies(true);
  protocol_ = replies_.Protocol();
  screen_.SetUpColours(replies_);
  return true;
}

// Asks the first round and, once it is answered, sends the second, whose
// answers are read later (see terminal_probe.h).
void TerminalFrontend::AskBothRounds(std::string& typed) {
  screen_.WriteRaw(IdentityQuery());
  typed += ReadReplies(false);
  if (replies_.identified)
    screen_.WriteRaw(ProbeQuery(PaletteEntries(), ScopeOfQuestions(TerminalEnv::FromProcess(), replies_)));
}

// Reads the answers of the first round (until the cursor position) or the
// second (until DA1's); returns what else came (keys typed meanwhile). A
// terminal that never answers is given up on after a second.
std::string TerminalFrontend::ReadReplies(bool second) {
  std::string input;
  const int64_t give_up = HostMonotonicUs() + kProbeTimeoutUs;
  while (!(second ? replies_.done : replies_.identified)) {
    const int64_t left = give_up - HostMonotonicUs();
    if (left <= 0) break;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const timespec ts{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
    if (ppoll(&fd, 1, &ts, nullptr) <= 0) continue;
    char buf[512];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    input.append(buf, static_cast<size_t>(n));
    TakeProbeReplies(input, replies_);
  }
  // A DA1 that came in the first round (st answers DA2 so) ends nothing.
  if (!second) replies_.done = replies_.sixel = false;
  return input;
}

}  // namespace pc89
