# Front door: make demo, make check. Everything else is CMake underneath.
PRESET ?= $(if $(CI),ci,default)
BUILD_DIR = $(if $(filter ci,$(PRESET)),build-ci,$(if $(filter sanitize,$(PRESET)),build-sanitize,build))
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The areas' targets come from mk/*.mk, so the default goal is named here.
.DEFAULT_GOAL := all
# No "Entering directory" from the makes that CMake runs.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build check demo sanitize clean

-include mk/*.mk

all: build

deps:
	@tools/setup-deps.sh build

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

check:
	@tools/setup-deps.sh build check
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)
	@ctest --preset $(PRESET)

# Only what the demo runs: no tests, no benchmarks.
demo: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target turtle_demos
	@# Ctrl-C (the PC's Ctrl-Break) ends it with 255: the user's own end, not a failure of make.
	@$(BUILD_DIR)/turtle/turtle_demos || [ $$? -eq 255 ]

sanitize:
	@tools/setup-deps.sh build check
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize

clean:
	rm -rf build build-ci build-sanitize build-bench
