// Yardstick for the terminal's bytes: plain ncurses drawing the marquee's
// screen (blue, two black strips with a letter column each), then one step
// (both letter columns move a line), then one character echoed at a prompt.
// Prints "FIRST n STEP m ECHO e": the bytes ncurses wrote for each, for the
// terminal named by TERM.
#include <curses.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

const char kText[] = "NO ES UN VIRUS ";

void Strips(int shift) {
  for (int row = 0; row < 25; ++row) {
    for (int col : {4, 5, 6, 73, 74, 75}) mvaddch(row, col, ' ' | COLOR_PAIR(2));
    mvaddch(row, 5, static_cast<chtype>(kText[(row + shift) % 15]) | COLOR_PAIR(1));
    mvaddch(row, 74, static_cast<chtype>(kText[(row + 15 - shift % 15) % 15]) | COLOR_PAIR(1));
  }
  move(0, 75);
}

long Size(FILE* f) {
  std::fflush(f);
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

int main() {
  // ncurses writes to the file's descriptor, so a real file counts the bytes.
  FILE* out = std::tmpfile();
  FILE* in = std::fopen("/dev/null", "r");
  if (!out || !in) return 1;
  SCREEN* s = newterm(nullptr, out, in);
  if (!s) return 1;
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_BLACK, COLOR_BLACK);
  bkgd(' ' | COLOR_PAIR(1));
  erase();
  Strips(0);
  refresh();
  const long first = Size(out);
  Strips(1);
  refresh();
  const long step = Size(out) - first;
  // A key echoed by a line input: one character at the cursor.
  move(3, 18);
  refresh();
  const long before_echo = Size(out);
  addch('A' | COLOR_PAIR(1));
  refresh();
  const long echo = Size(out) - before_echo;
  endwin();
  delscreen(s);
  std::fclose(out);
  std::printf("FIRST %ld STEP %ld ECHO %ld\n", first, step, echo);
  return 0;
}
