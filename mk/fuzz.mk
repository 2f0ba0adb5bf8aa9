# make fuzz: libFuzzer targets built with clang, ASan and UBSan, each run for
# FUZZ_SECONDS from its seeds in fuzz/corpus/<target>. A crash, a hang
# (FUZZ_TIMEOUT seconds on one input) or a sanitizer report fails it; the
# failing input is kept in build-fuzz/artifacts/. The targets run side by
# side (FUZZ_JOBS at a time, default all), each to its end even when another
# fails, and all are reported. FUZZ_TARGETS picks some
# (e.g. FUZZ_TARGETS="key_script options"); the default is every one built.
FUZZ_SECONDS ?= 60
FUZZ_TIMEOUT ?= 10
FUZZ_DIR = build-fuzz
FUZZ_TARGETS ?=

.PHONY: fuzz fuzz-build

fuzz-build:
	@tools/setup-deps.sh build fuzz
	@cmake -S . -B $(FUZZ_DIR) -G "Unix Makefiles" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPC89_FUZZ=ON -DPC89_SANITIZE=ON -DPC89_WERROR=ON -DPC89_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	@tools/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TIMEOUT) $(FUZZ_TARGETS)
