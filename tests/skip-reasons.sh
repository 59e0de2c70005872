#!/bin/sh
# SPDX-License-Identifier: MIT
# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST, written by
# tests/CMakeLists.txt): says why each skipped test of the last run did not
# run, and which checks a test that ran left out, from what the tests
# printed, so that ctest's summary tells the reason and not only -V.
# A GoogleTest test gives its reason on the line after "FILE:LINE: Skipped";
# a script, on a line holding "skipped: ".
#   skip-reasons.sh BUILD_DIR
log=${1:-.}/Testing/Temporary/LastTest.log
# ctest writes the log of the run under way to LastTest.log.tmp, and renames
# it only after this script has run.
[ -f "$log.tmp" ] && log=$log.tmp
[ -f "$log" ] || exit 0
awk '
function add(reason) {
    if (reason == "") reason = "(no reason given)"
    if (!(reason in count)) order[++reasons] = reason
    if (count[reason]++ < 3) names[reason] = names[reason] (count[reason] > 1 ? ", " : "") test
}
/^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); output = 0; next }
/^Output:$/ { output = 1; getline; next }
/^<end of output>$/ { output = 0; next }
!output { next }
gtest { gtest = 0; add($0); next }
/: Skipped$/ { gtest = 1; next }
/[Ss]kipped: / {
    line = $0
    sub(/^[ \t]+/, "", line)
    if (index(line, test ": ") == 1) line = substr(line, length(test) + 3)
    add(line)
}
END {
    if (reasons == 0) exit
    print "Skipped, and why:"
    for (i = 1; i <= reasons; ++i) {
        r = order[i]
        more = count[r] > 3 ? sprintf(" and %d more", count[r] - 3) : ""
        printf "  %s%s: %s\n", names[r], more, r
    }
}' "$log"
exit 0
