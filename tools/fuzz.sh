#!/bin/sh
# Runs every fuzz target of a fuzz build for a given number of seconds, from
# its committed seeds in tests/fuzz/corpus/<name>. New inputs it finds go to
# <build>/fuzz/corpus/<name>; a crash, leak, timeout or sanitizer report is
# kept in <build>/fuzz/findings/<name> and fails the run.
#   tools/fuzz.sh BUILD SECONDS [TARGET...]   (FUZZ_JOBS targets at a time)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
jobs=${FUZZ_JOBS:-2}
targets=${*:-$(cd "$here/tests/fuzz" && ls *.cpp | sed 's/\.cpp$//')}

run_one() {
    name=$1
    corpus="$build/fuzz/corpus/$name"
    findings="$build/fuzz/findings/$name"
    mkdir -p "$corpus" "$findings"
    log="$build/fuzz/$name.log"
    if "$build/tests/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$here/tests/fuzz/corpus/$name" >"$log" 2>&1; then
        echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no finding"
    else
        echo "fuzz $name: FINDING (see $log and $findings)"
        tail -n 40 "$log"
        return 1
    fi
}

passed=0
failed=0
running=0
pids=""
collect() {
    for p in $pids; do
        if wait "$p"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    done
    pids=""
    running=0
}
for t in $targets; do
    run_one "$t" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        collect
    fi
done
collect
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
