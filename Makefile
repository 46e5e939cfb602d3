# Two entry points for a fresh machine: `make play` and `make test`.
BUILD ?= build
# The timing programs build apart, so that the test build never carries them.
BENCH_BUILD ?= build-bench
BENCH_REPEAT ?= 5
PLAYER_REPEAT ?= 3
JOBS ?= $(shell nproc)

.PHONY: all setup configure build play test bench clean

all: build

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	cd sample && ../$(BUILD)/vexlorsys

test: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS) --timeout 300

bench: setup
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLOR_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target vexlor_bench vexlorsys
	@xvfb-run -a -s "-screen 0 1280x1024x24" $(BENCH_BUILD)/bench/vexlor_bench \
		--benchmark_repetitions=$(BENCH_REPEAT) --benchmark_format=json --benchmark_out=$(BENCH_BUILD)/bench.json \
		--benchmark_out_format=json >/dev/null
	@python3 bench/report.py $(BENCH_BUILD)/bench.json
	@xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/player.py $(BENCH_BUILD)/vexlorsys sample $(PLAYER_REPEAT)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)
