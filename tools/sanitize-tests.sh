#!/bin/sh
# Runs the whole suite of a sanitizer build (the current directory).
# LeakSanitizer's exit-time check now and then crashes in its own thread
# tracer ("Tracer caught signal 11", then "LeakSanitizer has encountered a
# fatal error"): a fault of the runtime, not of the test it ends. Only when
# that happened are the failed tests run once more, and then any failure
# stands; every other failure fails at once.
#   tools/sanitize-tests.sh JOBS
set -u
jobs=$1
if ctest --output-on-failure -j "$jobs"; then
    exit 0
fi
if ! grep -q "LeakSanitizer has encountered a fatal error" Testing/Temporary/LastTest.log; then
    exit 1
fi
echo "LeakSanitizer's tracer crashed in a test; the failed tests once more:"
ctest --output-on-failure --rerun-failed -j "$jobs"
