# make fuzz: libFuzzer targets built with clang, ASan and UBSan, each run for
# FUZZ_SECONDS from its seeds in fuzz/corpus/<target>. A crash, a hang
# (FUZZ_TIMEOUT seconds on one input) or a sanitizer report fails it; the
# failing input is kept in build-fuzz/artifacts/. FUZZ_TARGETS picks some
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
	@set -e; targets="$(FUZZ_TARGETS)"; \
	if [ -z "$$targets" ]; then for exe in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  [ -f "$$exe" ] && [ -x "$$exe" ] && targets="$$targets $${exe##*/fuzz_}"; done; fi; \
	for t in $$targets; do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/artifacts fuzz/corpus/$$t; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  if ! $(FUZZ_DIR)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=2048 \
	      -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t- \
	      $(FUZZ_DIR)/corpus/$$t fuzz/corpus/$$t > $(FUZZ_DIR)/$$t.log 2>&1; then \
	    tail -40 $(FUZZ_DIR)/$$t.log; echo "fuzz: $$t FAILED (log: $(FUZZ_DIR)/$$t.log)"; exit 1; fi; \
	  grep -E "stat::number_of_executed_units" $(FUZZ_DIR)/$$t.log | sed 's/^stat::number_of_executed_units: */  inputs run: /'; \
	done; echo "fuzz: all targets ran clean"
