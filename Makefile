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

# A run that finds no test fails: a build that registered none proves nothing.
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS)

test: build
	cd $(BUILD) && $(XVFB) $(CTEST)

# The reliability build (clang, ASan and UBSan, libFuzzer targets) lives apart.
SANITIZE_BUILD ?= build-sanitize
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_TIME ?= 30
# intercept_tls_get_addr=0: this clang's __tls_get_addr interceptor takes a
# dynamic TLS block that begins 16 bytes into a page for the header an old
# glibc put there, and hands the two words before it to the exit-time leak
# check as a range, whose scan crashes ("Tracer caught signal 11"). Which
# block lands there is chance, so it struck a test now and then;
# tests/sanitizer makes one land there every time.
# LP_NUM_THREADS=0: llvmpipe draws on the calling thread, so JOBS sanitized
# programs at a time do not each start a rasterizer thread per core.
SANITIZER_ENV = LP_NUM_THREADS=0 \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizer/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize-build: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLOR_FUZZ=ON -DVEXLOR_TEST_TIMEOUT=900 \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The whole suite under the sanitizers; any report fails its test.
sanitize: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) $(XVFB) $(CTEST)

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
