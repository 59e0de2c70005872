#!/bin/sh
# SPDX-License-Identifier: MIT
# skip-reasons.sh on a made-up ctest log: the log of the run under way, not
# the one before; a GoogleTest skip's message and a script's "skipped:"
# line; tests sharing a reason listed together; nothing for a run without
# skips.
#   skip_reasons_test.sh PATH/TO/skip-reasons.sh
set -u
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/Testing/Temporary"
failures=0

# entry NUMBER NAME OUTPUT-LINES...: one test's record, as ctest writes it.
entry() {
  printf '%s/9 Testing: %s\n%s/9 Test: %s\nCommand: "x"\nOutput:\n' "$1" "$2" "$1" "$2"
  printf -- '----------------------------------------------------------\n'
  n=$1 name=$2; shift 2
  for line in "$@"; do printf '%s\n' "$line"; done
  printf '<end of output>\nTest time =   0.00 sec\n'
  printf -- '----------------------------------------------------------\nTest Passed.\n"%s" end time: x\n\n' "$name"
}
{
  entry 1 Locale.A "[ RUN      ] Locale.A" "/src/names_test.cpp:9: Skipped" "locale xx not available" "" "[  SKIPPED ] Locale.A (0 ms)"
  entry 2 Locale.B "[ RUN      ] Locale.B" "/src/names_test.cpp:19: Skipped" "locale xx not available" "" "[  SKIPPED ] Locale.B (0 ms)"
  entry 3 probo-check "probo-check: the locale checks skipped: no xx in LOCPATH (unset)" "probo-check: all checks passed"
  entry 4 python.package "python/check.sh: skipped: no module mypy (Debian package mypy)"
  entry 5 Names.C "[ RUN      ] Names.C" "[       OK ] Names.C (0 ms)"
  entry 6 Locale.D "[ RUN      ] Locale.D" "/src/names_test.cpp:29: Skipped" "locale xx not available" ""
  entry 7 Locale.E "[ RUN      ] Locale.E" "/src/names_test.cpp:39: Skipped" "locale xx not available" ""
} >"$scratch/Testing/Temporary/LastTest.log.tmp"
entry 1 Old.Run "/src/old.cpp:1: Skipped" "a reason of the run before" >"$scratch/Testing/Temporary/LastTest.log"

got=$(sh "$script" "$scratch")
want='Skipped, and why:
  Locale.A, Locale.B, Locale.D and 1 more: locale xx not available
  probo-check: the locale checks skipped: no xx in LOCPATH (unset)
  python.package: python/check.sh: skipped: no module mypy (Debian package mypy)'
if [ "$got" != "$want" ]; then
  printf 'FAIL: the run under way:\n%s\nexpected:\n%s\n' "$got" "$want"; failures=$((failures + 1))
fi

# Once ctest has renamed the log, that one is read; without skips, nothing.
rm "$scratch/Testing/Temporary/LastTest.log.tmp"
got=$(sh "$script" "$scratch")
[ "$got" = 'Skipped, and why:
  Old.Run: a reason of the run before' ] || { printf 'FAIL: the renamed log: %s\n' "$got"; failures=$((failures + 1)); }
entry 1 Names.C "[       OK ] Names.C (0 ms)" >"$scratch/Testing/Temporary/LastTest.log"
got=$(sh "$script" "$scratch")
[ -z "$got" ] || { printf 'FAIL: printed for a run without skips: %s\n' "$got"; failures=$((failures + 1)); }
rm -rf "$scratch/Testing"
sh "$script" "$scratch" || { echo "FAIL: no log is no failure"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "skip-reasons: all checks passed"
