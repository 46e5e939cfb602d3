# Two entry points for a fresh machine: `make play` and `make test`.
BUILD ?= build
# The timing programs build apart, so that the test build never carries them.
BENCH_BUILD ?= build-bench
BENCH_REPEAT ?= 5
PLAYER_REPEAT ?= 3
JOBS ?= $(shell nproc)

.PHONY: all setup configure build play test bench clean sanitize-build sanitize fuzz fuzz-seeds

all: build

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	cd sample && ../$(BUILD)/vexlorsys

# The X server must not reset when its last client leaves: clients that
# connect during a reset are refused. Without autorepeat (-r), a key that a
# test holds down is typed once however late a loaded machine releases it.
XVFB = xvfb-run -a -s "-screen 0 1280x1024x24 -noreset -r"

test: build
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS)

# The reliability build (clang, ASan and UBSan, libFuzzer targets) lives apart.
SANITIZE_BUILD ?= build-sanitize
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_TIME ?= 30
# LeakSanitizer's exit-time check crashes in its own thread tracer on
# llvmpipe's rasterizer threads; with LP_NUM_THREADS=0 llvmpipe draws the
# same pictures on the calling thread.
SANITIZER_ENV = LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizer/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize-build: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLOR_FUZZ=ON -DVEXLOR_TEST_TIMEOUT=900 \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The whole suite under the sanitizers; any report fails its test.
sanitize: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) $(XVFB) $(CURDIR)/tools/sanitize-tests.sh $(JOBS)

# Every fuzz target for FUZZ_TIME seconds from its committed seeds.
fuzz: sanitize-build
	@$(SANITIZER_ENV) tools/fuzz.sh $(SANITIZE_BUILD) $(FUZZ_TIME)

# Rewrites the committed seed corpora from the sample production.
fuzz-seeds: build
	@$(BUILD)/tests/vexlor_fuzzseeds tests/fuzz/corpus sample/data

bench: setup
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLOR_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target vexlor_bench vexlorsys
	@$(XVFB) $(BENCH_BUILD)/bench/vexlor_bench \
		--benchmark_repetitions=$(BENCH_REPEAT) --benchmark_format=json --benchmark_out=$(BENCH_BUILD)/bench.json \
		--benchmark_out_format=json >/dev/null
	@python3 bench/report.py $(BENCH_BUILD)/bench.json
	@$(XVFB) python3 bench/player.py $(BENCH_BUILD)/vexlorsys sample $(PLAYER_REPEAT)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(SANITIZE_BUILD)
