# Thin wrapper over CMake and CTest.
BUILD ?= build
JOBS ?= $(shell nproc)
# The tests mostly wait (for the program, its screens, its pauses), so more of them run at once
# than there are cores: twice the cores, and 8 at least.
TEST_JOBS ?= $(shell n=$$(nproc); echo $$((n < 4 ? 8 : 2 * n)))

.PHONY: all build run test bench install screens clean fuzz differential kill-loop
PREFIX ?= /usr/local

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

build: $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Only the program: the tests and their dependencies are for `make test`.
run: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target kslapp
	./$(BUILD)/kslapp

# What the tests need is checked first (and installed, as root on Debian).
test:
	bash tools/test_dependencies.sh ensure
	cmake -S . -B $(BUILD) -G Ninja -DKSL_TESTS=ON
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# The benches, beside the programs they measure kslapp against (whiptail, dialog); their
# figures are then written into the table of docs/performance.md.
bench: $(BUILD)/build.ninja
	bash tools/test_dependencies.sh ensure bench
	cmake -S . -B $(BUILD) -G Ninja -DKSL_TESTS=ON
	cmake --build $(BUILD) --target bench_all
	@load=$$(cut -d' ' -f1 /proc/loadavg); rm -rf $(BUILD)/bench/out; mkdir -p $(BUILD)/bench/out; \
	for b in $(BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; \
	  "$$b" >$(BUILD)/bench/out/$${b##*/} || { cat $(BUILD)/bench/out/$${b##*/}; echo "$$b failed" >&2; exit 1; }; \
	  cat $(BUILD)/bench/out/$${b##*/}; \
	done; \
	cat $(BUILD)/bench/out/* >$(BUILD)/bench/figures.txt; \
	python3 tools/bench_figures.py $(BUILD) docs/performance.md "$$load"

# Every libFuzzer target, built with clang in a directory of their own, FUZZ_SECONDS each.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	bash tests/fuzz/run.sh build $(FUZZ_BUILD)
	for b in $(FUZZ_BUILD)/tests/fuzz/*_fuzz; do t=$${b##*/}; bash tests/fuzz/run.sh run $(FUZZ_BUILD) $${t%_fuzz} $(FUZZ_SECONDS) || exit 1; done

# More random sessions through both PCs than make test plays (DIFFERENTIAL_SESSIONS of them).
DIFFERENTIAL_SESSIONS ?= 3000
differential:
	cmake -S . -B $(BUILD) -G Ninja -DKSL_TESTS=ON -DDIFFERENTIAL_LONG_SESSIONS=$(DIFFERENTIAL_SESSIONS)
	cmake --build $(BUILD) --target differential_long

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# PNG pictures of the stored screens, for people to look at (needs Debian's ansilove).
SCREEN_PNGS := $(patsubst src/app/screens/%.bin,docs/screens/%.png,$(wildcard src/app/screens/*.bin))
screens: $(SCREEN_PNGS)

docs/screens/%.png: src/app/screens/%.bin
	@mkdir -p docs/screens
	ansilove -q -c 80 -o $@ $<

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)

# The kill loops of KSL.APP's saves, longer than in make test (KILL_RUNS saves of each node;
# the loop of two users needs root).
KILL_RUNS ?= 800
kill-loop: $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -G Ninja -DKSL_TESTS=ON
	cmake --build $(BUILD) --target kill_tests
	KSL_KILL_RUNS=$(KILL_RUNS) ./$(BUILD)/tests/kill_tests --gtest_filter='KillLoopTest.*'
