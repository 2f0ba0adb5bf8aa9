// Yardstick for the terminal's frames: plain ncurses writing, at the times a
// schedule gives, as many changed cells as pc89 wrote for each frame of the
// same run (coloured block glyphs, as the graphics screen's character art
// is), on the same size of terminal. Writes "FRAMES n LATEST_US l CPU_US c"
// to the result file: the frames drawn, the latest a refresh ended after its
// due time, and the CPU from the first frame to the last.
// usage: ncurses_cells SCHEDULE RESULT   (SCHEDULE: lines "<offset_us> <cells>")
#include <curses.h>
#include <time.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

int64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ncurses_cells SCHEDULE RESULT\n");
    return 2;
  }
  std::vector<std::pair<int64_t, int>> frames;
  if (FILE* f = std::fopen(argv[1], "r")) {
    long long at = 0;
    int cells = 0;
    while (std::fscanf(f, "%lld %d", &at, &cells) == 2) frames.emplace_back(at, cells);
    std::fclose(f);
  }
  if (frames.empty()) return 2;
  std::setlocale(LC_ALL, "");
  initscr();
  start_color();
  init_pair(1, COLOR_YELLOW, COLOR_BLUE);
  init_pair(2, COLOR_CYAN, COLOR_BLACK);
  curs_set(0);
  refresh();
  const wchar_t* glyphs[] = {L"\u2580", L"\u2584", L"\u2588", L"\u258C", L"\u2590", L"\u2599"};
  const int64_t start = NowUs() + 200'000;
  timespec cpu0{};
  int64_t latest = 0;
  int col = 2, row = 2;
  for (size_t i = 0; i < frames.size(); ++i) {
    const int64_t due = start + frames[i].first;
    const int64_t wait = due - NowUs();
    if (wait > 0) {
      const timespec ts{static_cast<time_t>(wait / 1'000'000), static_cast<long>(wait % 1'000'000) * 1000};
      nanosleep(&ts, nullptr);
    }
    // The cells move along as the rat does, a few at a time.
    for (int c = 0; c < frames[i].second; ++c) {
      const int x = (col + c) % std::max(1, COLS - 1), y = (row + c / std::max(1, COLS - 1)) % std::max(1, LINES);
      attrset(COLOR_PAIR(1 + (i + c) % 2));  // set, not added: pairs OR-ed together are another pair
      mvaddwstr(y, x, glyphs[(i + c) % 6]);
    }
    col = (col + 1) % std::max(1, COLS - 1);
    if (col == 0) row = (row + 1) % std::max(1, LINES);
    if (i == 0) clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    refresh();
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
