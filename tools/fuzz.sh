#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ (or $KORVALO_FUZZ_DIR) and runs each for SECONDS
# seconds (default 30), several side by side, printing its executions per second. Each target starts from a seed
# corpus of the test fixtures and keeps what it finds in build-fuzz/corpus/<target>/.
# A crash, a leak, a sanitizer report or an input that runs over 10 seconds stops that target;
# the script names the input that shows it and fails once every target has run.
# $KORVALO_FUZZ_TARGETS, when set, names the targets to run (blank-separated, e.g. "fuzz-ini").
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
case "$seconds" in '' | *[!0-9]*) echo "usage: tools/fuzz.sh [SECONDS]" >&2; exit 2 ;; esac
dir="${KORVALO_FUZZ_DIR:-build-fuzz}"
root="$PWD"

# A new build folder gets the fuzz targets alone. A folder configured before keeps what it holds:
# CI builds the core tests under the sanitizers and the fuzz targets in one folder
# (-DKORVALO_SANITIZE=ON -DKORVALO_BUILD_FUZZ=ON), runs the tests, then fuzzes there.
tests=()
[ -f "$dir/CMakeCache.txt" ] || tests=(-DBUILD_TESTING=OFF)
CXX=clang++ KORVALO_BUILD_DIR="$dir" bash tools/build.sh -DCMAKE_CXX_COMPILER=clang++ -DKORVALO_BUILD_FUZZ=ON \
  -DKORVALO_BUILD_GUI=OFF -DKORVALO_BUILD_BENCH=OFF "${tests[@]}"

data=tests/data
# The seed files of a target (paths relative to the source tree).
seeds_of() {
  case "$1" in
    fuzz-stdlog-cr* | fuzz-stdlog-lf*)
      echo $data/logimport/two-maps-crlf.log $data/logimport/two-maps-lf.log $data/export/server1.log \
        $data/mainwindow/reference.log examples/logs/*.log ;;
    fuzz-serverlog*) echo $data/fuzz/frags.log ;;
    fuzz-demo*) echo $data/fuzz/two-frags.dm2 ;;
    fuzz-q3log*) echo $data/logimport/q3/*.log ;;
    fuzz-deathmessages) echo $data/logimport/*.kvl data/*.kvl ;;
    fuzz-autoexec) echo $data/export/complete.kvc examples/*.kvc ;;
    fuzz-ini) echo $data/fuzz/Korvalo.ini ;;
  esac
}
# Seeds made of two files: "first second" pairs, joined by the separator line the target cuts at.
pairs_of() {
  case "$1" in
    fuzz-clientlog*)
      echo $data/logimport/client.kvl:$data/logimport/client.log \
        $data/logimport/messages.kvl:$data/logimport/client.log \
        $data/fuzz/quake1.kvl:$data/fuzz/quake1.log $data/fuzz/quake2.kvl:$data/fuzz/quake2.log ;;
    fuzz-template)
      for top in data/templates/*top*.tpl; do
        bottom="${top/top/bot}"
        [ -f "$bottom" ] && echo "$top:$bottom"
      done ;;
  esac
}

# The longest input a target makes (none: as long as its longest seed). The text logs are read
# line by line and a few lines reach every kind of line, while every byte more costs time: capped,
# a target tries several times more inputs. A client log input also carries its death-message
# file, so it gets twice the room: its seeds pair a few messages of each kind and order with a
# short log (the shipped death-message files, a hundred messages each, are seeds of the
# death-message file's own target). A demo is binary and keeps its seeds' length.
max_len_of() {
  case "$1" in
    fuzz-stdlog-* | fuzz-serverlog* | fuzz-q3log*) echo "-max_len=512" ;;
    fuzz-clientlog*) echo "-max_len=1024" ;;
  esac
}
# A target through a collection database keeps what each input stored (its tables and the
# database's cache grow from input to input). The fuzzer would take that for a leak after every
# input and search the whole heap each time, so these targets look for leaks at their end only;
# the targets through the recording store look after every input.
leak_check_of() {
  case "$1" in
    *-db) echo "-detect_leaks=0" ;;
  esac
}

targets=("${dir}"/fuzz/fuzz-*)
if [ -n "${KORVALO_FUZZ_TARGETS:-}" ]; then
  targets=()
  for t in $KORVALO_FUZZ_TARGETS; do targets+=("$dir/fuzz/$t"); done
fi

# The targets write each input to a file of their own program folder under $TMPDIR; in memory
# that costs microseconds, on a busy disk milliseconds.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

# Runs one target and writes its line of the table to $dir/fuzz-<target>.result; a failure adds
# its account to $dir/fuzz-<target>.failed.
# A target is the only run on its corpus folder, so it does not read the folder again for inputs
# other runs put there (-reload=0): with a grown corpus that costs a few per cent of the run.
run_target() {
  local bin="$1" name seed corpus artifacts log times status=0 n=0 p f runs real user sys rates
  name="$(basename "$bin")"
  rm -f "$dir/fuzz-$name.result" "$dir/fuzz-$name.failed"
  if [ ! -x "$bin" ]; then
    echo "$name: not built" >"$dir/fuzz-$name.failed"
    return
  fi
  seed="$dir/seed/$name" corpus="$dir/corpus/$name" artifacts="$root/$dir/artifacts/$name/"
  rm -rf "$seed"
  mkdir -p "$seed" "$corpus" "$artifacts"
  for f in $(seeds_of "$name"); do cp "$f" "$seed/"; done
  for p in $(pairs_of "$name"); do
    n=$((n + 1))
    { cat "${p%%:*}"; printf '\n--8<--\n'; cat "${p#*:}"; } >"$seed/pair-$n"
  done
  log="$dir/fuzz-$name.log"
  times="$dir/fuzz-$name.time"
  {
    TIMEFORMAT='%R %U %S'
    time {
      ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" UBSAN_OPTIONS=print_stacktrace=1 \
        "$bin" -max_total_time="$seconds" -reload=0 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 $(max_len_of "$name") $(leak_check_of "$name") \
        -artifact_prefix="$artifacts" "$corpus" "$seed" >"$log" 2>&1 || status=$?
    }
  } 2>"$times"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)"
  runs="${runs:-0}"
  read -r real user sys <"$times"
  rates="$(awk -v n="$runs" -v r="$real" -v u="$user" -v s="$sys" \
    'BEGIN { printf "%10d %14d", (r > 0 ? n / r : 0), (u + s > 0 ? n / (u + s) : 0) }')"
  printf '%-24s %12s %s\n' "$name" "$runs" "$rates" >"$dir/fuzz-$name.result"
  if [ "$status" -ne 0 ]; then
    {
      echo "$name FAILED (exit $status); its output: $log"
      grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|.*Test unit written to|.*ALARM|.*out-of-memory)' "$log" || tail -n 20 "$log"
    } >"$dir/fuzz-$name.failed"
  fi
}

# Targets run side by side, one per core ($KORVALO_FUZZ_JOBS sets how many; at most 4 unless set,
# each may take up to 2 GiB).
jobs="${KORVALO_FUZZ_JOBS:-$(nproc)}"
[ -z "${KORVALO_FUZZ_JOBS:-}" ] && [ "$jobs" -gt 4 ] && jobs=4
running=0
for bin in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$bin" &
  running=$((running + 1))
done
wait

failed=()
# Executions per second of the run's wall time, and per second of the CPU time it was given (user
# and system): the second figure does not depend on how busy the machine is.
printf '%-24s %12s %10s %14s\n' target executions "per second" "per CPU second"
for bin in "${targets[@]}"; do
  name="$(basename "$bin")"
  [ -f "$dir/fuzz-$name.result" ] && cat "$dir/fuzz-$name.result"
  if [ -f "$dir/fuzz-$name.failed" ]; then
    failed+=("$name")
    cat "$dir/fuzz-$name.failed" >&2
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (reproduce: $dir/fuzz/<target> <input>)" >&2
  exit 1
fi
