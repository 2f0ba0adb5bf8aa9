# Front door: make demo, make check. Everything else is CMake underneath.
PRESET ?= $(if $(CI),ci,default)
BUILD_DIR = $(if $(filter ci,$(PRESET)),build-ci,$(if $(filter sanitize,$(PRESET)),build-sanitize,build))
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build check demo sanitize clean

-include mk/*.mk

all: build

deps:
	@tools/setup-deps.sh build

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

check:
	@tools/setup-deps.sh build check
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)
	@ctest --preset $(PRESET)

demo: build
	@$(BUILD_DIR)/turtle/turtle_demos

sanitize:
	@tools/setup-deps.sh build check
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize

clean:
	rm -rf build build-ci build-sanitize build-bench
