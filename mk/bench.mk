# make bench: a Release build with the benchmarks, and the web build for the
# browser's figures; prints every figure of docs/performance.md beside its
# yardstick. BENCH_WINDOW is the seconds each CPU and byte figure is watched;
# BENCH_RUNS the start-ups timed for a median. A web build that cannot be
# made here leaves the browser's figures skipped, not the rest.
BENCH_WINDOW ?= 5
BENCH_RUNS ?= 15
# BENCH_WALK_RUNS: runs of the rat's walk in the terminal, each size.
BENCH_WALK_RUNS ?= 3

.PHONY: bench

bench:
	@tools/setup-deps.sh build bench
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@$(MAKE) web WEB_JOBS=$(JOBS) || echo "bench: no web build; the browser's figures are skipped"
	@[ ! -f web/dist/index.html ] || [ -d web/node_modules ] || (cd web && npm ci --no-audit --no-fund --loglevel=error)
	@echo "== drawing primitives (Google Benchmark)"
	@build-bench/bench/draw_bench --benchmark_min_time=0.2
	@echo "== whole-process figures"
	@build-bench/bench/pc89_measure --pc89 build-bench/tools/pc89/pc89 --yardstick build-bench/bench/ncurses_two_columns \
	  $$([ -x build-bench/bench/x_first_frame ] && echo --x-first-frame build-bench/bench/x_first_frame) \
	  $$([ -x build-bench/bench/sdl_blue_window ] && echo --sdl-yardstick build-bench/bench/sdl_blue_window) \
	  $$([ -x build-bench/bench/x_blink_cell ] && echo --x-blink build-bench/bench/x_blink_cell) \
	  --web web/dist --web-script bench/web_figures.mjs --window $(BENCH_WINDOW) --runs $(BENCH_RUNS)
	@echo "== the rat's walk in the terminal, three at once, each beside ncurses writing the same cells at the same times on a CPU of their own (a first walk, then $(BENCH_WALK_RUNS) runs of about 25 s)"
	@for size in 80x25 200x60; do bench/terminal/rat_walk.py build-bench/tools/pc89/pc89 build-bench/bench/ncurses_cells $$size $(BENCH_WALK_RUNS); done
	@echo "== the rat's walk in the window, three at once, each on an Xvfb and a CPU of its own, then a bare X client putting the same rectangles at the same times there"
	@if [ -x build-bench/bench/x_frames ]; then bench/window_walk.py build-bench/tools/pc89/pc89 build-bench/bench/x_frames \
	  build-bench/bench/x_rects $(BENCH_WALK_RUNS); else echo "  skipped: no x_frames (libxdamage-dev)"; fi
