# Thin wrapper over CMake. `make test` and `make demo` are what a newcomer runs first.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan
FUZZ_BUILD_DIR ?= build-fuzz
# Seconds each fuzz target runs for in `make fuzz`.
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
# Let checkouts of the project in other folders share cached objects.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
endif
# Run GUI programs under a virtual display when there is no screen.
XRUN := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")

.PHONY: all deps configure build test test-asan test-tsan soak fuzz run demo bench format format-check clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# Leaks are reported (and fail the test); tests/lsan.supp may only list leaks inside system
# libraries or JUCE itself.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) $(CMAKE_FLAGS) -DQZ_SANITIZE=ON -DQZ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS="suppressions=$(CURDIR)/tests/lsan.supp print_suppressions=0" \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS) -LE alsa-vm $(CTEST_ARGS)

# The resource soak at full size (the suite runs a short version): connections and whole firmware
# upgrades against the simulated product, with the process's memory, descriptors and threads
# printed before and after.
SOAK_CYCLES ?= 1000
SOAK_UPGRADES ?= 100
soak: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ResourceSoakTest
	cd $(BUILD_DIR) && QZ_SOAK_CYCLES=$(SOAK_CYCLES) QZ_SOAK_UPGRADES=$(SOAK_UPGRADES) \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ./tests/ResourceSoakTest

# Optimised, as the suite runs several times slower under ThreadSanitizer. Any report fails the
# test that caused it; tests/tsan.supp may only list races inside JUCE itself.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) $(CMAKE_FLAGS) -DQZ_SANITIZE_THREAD=ON -DQZ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS)
	cd $(TSAN_BUILD_DIR) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp second_deadlock_stack=1 history_size=4" \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS) -LE alsa-vm $(CTEST_ARGS)

# libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer), each run for
# FUZZ_SECONDS from its seeds in fuzz/corpus/<target>; what a run adds to the corpus stays in
# $(FUZZ_BUILD_DIR)/corpus. A crash stops the run and leaves its input in $(FUZZ_BUILD_DIR)/crashes.
FUZZ_TARGETS = parser hex preset curve online device-report
fuzz:
	@./scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) $(CMAKE_FLAGS) -DQZ_LIBFUZZER=ON -DQZ_SANITIZE=ON \
	  -DQZ_WERROR=OFF -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) $(addprefix --target qz-fuzz-,$(FUZZ_TARGETS))
	@set -e; mkdir -p $(FUZZ_BUILD_DIR)/crashes; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$t; \
	  dict=""; [ -f fuzz/dict/$$t.dict ] && dict="-dict=fuzz/dict/$$t.dict"; \
	  case $$t in parser) len=4400;; preset) len=8192;; *) len=4096;; esac; \
	  echo "== fuzz $$t for $(FUZZ_SECONDS) s"; \
	  log=$(FUZZ_BUILD_DIR)/fuzz-$$t.log; \
	  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ./$(FUZZ_BUILD_DIR)/fuzz/qz-fuzz-$$t -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 \
	    -max_len=$$len -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD_DIR)/crashes/$$t- $$dict \
	    $(FUZZ_BUILD_DIR)/corpus/$$t fuzz/corpus/$$t >$$log 2>&1; \
	  then grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|peak_rss_mb)" $$log; \
	  else tail -n 60 $$log; echo "fuzz target $$t failed (log: $$log)"; exit 1; fi; \
	done

run: build
	$(XRUN) ./$(BUILD_DIR)/qzmidi-tools

demo: build
	$(XRUN) ./$(BUILD_DIR)/qzmidi-demo

bench: build
	./$(BUILD_DIR)/bench/qz-bench
	./bench/idle/idle-bench.sh $(BUILD_DIR)

images: configure  # redraws resources/images; commit the result
	cmake --build $(BUILD_DIR) -j $(JOBS) --target qz-image-gen && ./$(BUILD_DIR)/qz-image-gen resources/images

# The project's own sources (JUCE and the generated files are not ours to format).
FORMAT_SOURCES = find app device ports processors options firmware sim tests bench fuzz scripts -name '*.cpp' -o -name '*.h'

format:
	$(FORMAT_SOURCES) | xargs clang-format -i

format-check:
	$(FORMAT_SOURCES) | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(TSAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
