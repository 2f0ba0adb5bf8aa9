// Yardstick for the terminal's frames: plain ncurses writing, at the times a
// schedule gives, the cells pc89 wrote in each frame of a run of its own
// (where, which character, in which of the 256 colours), on the same size of
// terminal, so the library moves and changes colour as often as for pc89.
// Writes "FRAMES n LATEST_US l CPU_US c" to the result file: the frames
// drawn, the latest a refresh ended after its due time, and the CPU from the
// end of the first frame to the end of the last.
// usage: ncurses_cells SCHEDULE RESULT
//   SCHEDULE: for each frame a line "<offset_us> <n>", then n lines
//   "<row> <col> <code point> <fg> <bg>" (colours -1 for the terminal's own)
#include <curses.h>
#include <time.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

int64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

struct Cell {
  int row, col;
  wchar_t ch;
  int fg, bg;
};

struct Frame {
  int64_t at;
  std::vector<Cell> cells;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ncurses_cells SCHEDULE RESULT\n");
    return 2;
  }
  std::vector<Frame> frames;
  if (FILE* f = std::fopen(argv[1], "r")) {
    long long at = 0;
    int n = 0;
    while (std::fscanf(f, "%lld %d", &at, &n) == 2) {
      Frame fr{at, {}};
      for (int i = 0; i < n; ++i) {
        Cell c{};
        int ch = 0;
        if (std::fscanf(f, "%d %d %d %d %d", &c.row, &c.col, &ch, &c.fg, &c.bg) != 5) break;
        c.ch = static_cast<wchar_t>(ch);
        fr.cells.push_back(c);
      }
      frames.push_back(std::move(fr));
    }
    std::fclose(f);
  }
  if (frames.empty()) return 2;
  std::setlocale(LC_ALL, "");
  initscr();
  start_color();
  use_default_colors();
  curs_set(0);
  leaveok(stdscr, TRUE);  // as a graphics screen, which has no cursor
  refresh();
  // A pair for each pair of colours, made when first needed, as pc89 does.
  std::map<std::pair<int, int>, int> pairs;
  const auto pair_of = [&](int fg, int bg) {
    auto [it, made] = pairs.emplace(std::make_pair(fg, bg), static_cast<int>(pairs.size()) + 1);
    if (made) init_extended_pair(it->second, fg, bg);
    return it->second;
  };
  const int64_t start = NowUs() + 200'000;
  timespec cpu0{};
  int64_t latest = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const int64_t due = start + frames[i].at;
    const int64_t wait = due - NowUs();
    if (wait > 0) {
      const timespec ts{static_cast<time_t>(wait / 1'000'000), static_cast<long>(wait % 1'000'000) * 1000};
      nanosleep(&ts, nullptr);
    }
    for (const Cell& c : frames[i].cells) {
      const wchar_t text[2] = {c.ch, 0};
      cchar_t cc;
      int pair = pair_of(c.fg, c.bg);
      setcchar(&cc, text, A_NORMAL, static_cast<short>(pair), &pair);
      mvadd_wch(c.row, c.col, &cc);
    }
    refresh();
    if (i == 0) clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);  // from the first frame's end, as pc89's
    latest = std::max(latest, NowUs() - due);
  }
  timespec cpu1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  const long long cpu_us = (cpu1.tv_sec - cpu0.tv_sec) * 1'000'000LL + (cpu1.tv_nsec - cpu0.tv_nsec) / 1000;
  endwin();
  if (FILE* r = std::fopen(argv[2], "w")) {
    std::fprintf(r, "FRAMES %zu LATEST_US %lld CPU_US %lld\n", frames.size(), static_cast<long long>(latest), cpu_us);
    std::fclose(r);
  }
  return 0;
}
