# make bench: a Release build with the benchmarks; prints every figure of
# docs/performance.md beside its yardstick. BENCH_WINDOW is the seconds each
# CPU and byte figure is watched; BENCH_RUNS the start-ups timed for a median.
BENCH_WINDOW ?= 5
BENCH_RUNS ?= 15

.PHONY: bench

bench:
	@tools/setup-deps.sh build bench
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@echo "== drawing primitives (Google Benchmark)"
	@build-bench/bench/draw_bench --benchmark_min_time=0.2
	@echo "== whole-process figures"
	@build-bench/bench/pc89_measure --pc89 build-bench/tools/pc89/pc89 --yardstick build-bench/bench/ncurses_two_columns \
	  $$([ -x build-bench/bench/x_first_frame ] && echo --x-first-frame build-bench/bench/x_first_frame) \
	  $$([ -x build-bench/bench/sdl_blue_window ] && echo --sdl-yardstick build-bench/bench/sdl_blue_window) \
	  --window $(BENCH_WINDOW) --runs $(BENCH_RUNS)
